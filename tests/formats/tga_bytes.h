// Building Targa files and reading streams for the tests of this layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/targa_header.h"
#include "support/targa_builder.h"

namespace tgatest {

// The header's bytes as a file holds them, written here rather than by the
// encoder under test.
inline std::string header_bytes(const formats::TgaHeader& h) {
  support::TgaFields f;
  f.id_length = h.id_length;
  f.colormap_type = h.colormap_type;
  f.image_type = h.image_type;
  f.map_first = h.colormap_spec[0] | h.colormap_spec[1] << 8;
  f.map_length = h.colormap_spec[2] | h.colormap_spec[3] << 8;
  f.map_entry_bits = h.colormap_spec[4];
  f.x_origin = h.x_origin;
  f.y_origin = h.y_origin;
  f.width = h.width;
  f.height = h.height;
  f.pixel_depth = h.pixel_depth;
  f.descriptor = h.descriptor;
  return support::tga_header_bytes(f);
}

inline formats::TgaHeader header(int type, int depth, int width, int height, bool top = true) {
  formats::TgaHeader h;
  h.image_type = static_cast<std::uint8_t>(type);
  h.pixel_depth = static_cast<std::uint8_t>(depth);
  h.width = static_cast<std::uint16_t>(width);
  h.height = static_cast<std::uint16_t>(height);
  h.descriptor = top ? formats::kTgaTopToBottom : 0;
  return h;
}

// A read-only stream over a copy of `bytes`; fclose frees it.
inline std::FILE* stream_of(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

}  // namespace tgatest
