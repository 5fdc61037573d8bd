// Targa headers written byte by byte, so that the files the tests hand to
// the readers do not depend on the code under test.
#pragma once

#include <string>

namespace support {

inline std::string le16(int v) {
  return std::string{static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255)};
}

// The 18 bytes of a header with every field given; bit 5 of the
// descriptor set means the first stored row is the top one.
struct TgaFields {
  int id_length = 0, colormap_type = 0, image_type = 0;
  int map_first = 0, map_length = 0, map_entry_bits = 0;
  int x_origin = 0, y_origin = 0, width = 0, height = 0;
  int pixel_depth = 0, descriptor = 0;
};

inline std::string tga_header_bytes(const TgaFields& f) {
  std::string h{static_cast<char>(f.id_length), static_cast<char>(f.colormap_type),
                static_cast<char>(f.image_type)};
  h += le16(f.map_first) + le16(f.map_length) + static_cast<char>(f.map_entry_bits);
  h += le16(f.x_origin) + le16(f.y_origin) + le16(f.width) + le16(f.height);
  return h + static_cast<char>(f.pixel_depth) + static_cast<char>(f.descriptor);
}

// An uncompressed or run-length picture without a colour map.
inline std::string tga_header(int type, int depth, int width, int height, bool top_down) {
  TgaFields f;
  f.image_type = type;
  f.width = width;
  f.height = height;
  f.pixel_depth = depth;
  f.descriptor = top_down ? 0x20 : 0;
  return tga_header_bytes(f);
}

// A colour-mapped picture (type 1, or 9 run-length) of 8-bit indices whose
// map of `length` entries of `entry_bits` follows the header.
inline std::string tga_mapped_header(int type, int length, int entry_bits, int width, int height,
                                     int descriptor) {
  TgaFields f;
  f.colormap_type = 1;
  f.image_type = type;
  f.map_length = length;
  f.map_entry_bits = entry_bits;
  f.width = width;
  f.height = height;
  f.pixel_depth = 8;
  f.descriptor = descriptor;
  return tga_header_bytes(f);
}

}  // namespace support
