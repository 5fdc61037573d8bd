// Building Targa files and reading streams for the tests of this layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/targa_header.h"

namespace tgatest {

inline std::string header_bytes(const formats::TgaHeader& h) {
  std::uint8_t b[formats::kTgaHeaderSize];
  formats::encode_tga_header(h, b);
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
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
