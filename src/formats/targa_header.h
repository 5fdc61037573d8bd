#include "geometry/geometry.h"
// The Targa subset every reader and writer of the program shares: an
// 18-byte header, uncompressed rows right behind it, no padding.
#pragma once

#include <cstdint>

namespace formats {

inline constexpr int kTgaHeaderSize = 18;
inline constexpr std::uint8_t kTgaTypeTrueColor = 2;
inline constexpr std::uint8_t kTgaTypeGrey = 3;
inline constexpr std::uint8_t kTgaTopToBottom = 0x20;

struct TgaHeader {
  std::uint8_t id_length = 0;
  std::uint8_t colormap_type = 0;
  std::uint8_t image_type = 0;
  std::uint8_t colormap_spec[5] = {0, 0, 0, 0, 0};  // first index, length, entry bits
  std::uint16_t x_origin = 0;
  std::uint16_t y_origin = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t pixel_depth = 0;
  std::uint8_t descriptor = 0;
};

void encode_tga_header(const TgaHeader& h, std::uint8_t out[kTgaHeaderSize]);
TgaHeader decode_tga_header(const std::uint8_t in[kTgaHeaderSize]);

// The header our writers put in front of top-to-bottom rows: type 3 with
// depth 8, or type 2 with depth 24.
TgaHeader make_tga_header(std::uint8_t image_type, int width, int height);

// 8-bit grey (type 3) and 24-bit colour (type 2) are the only layouts read.
bool tga_pair_supported(const TgaHeader& h);
int tga_bytes_per_pixel(const TgaHeader& h);  // 1 or 3 for supported pairs
bool tga_top_to_bottom(const TgaHeader& h);

// Bytes between the header and the pixels: the image ID field and, when
// the colour map type says one is present, the colour map.
long tga_extra_bytes(const TgaHeader& h);

// Sizes of the files the program writes.
// A depth map file holds the drawing area; a stereogram file the screen.
inline constexpr long kDepthMapFileSize = kTgaHeaderSize + long{geometry::kAreaWidth} * geometry::kAreaHeight;
inline constexpr long kGreyStereogramFileSize =
    kTgaHeaderSize + long{geometry::kScreenWidth} * geometry::kScreenHeight;
inline constexpr long kColorStereogramFileSize =
    kTgaHeaderSize + 3L * geometry::kScreenWidth * geometry::kScreenHeight;

}  // namespace formats
