// The Targa subset every reader and writer of the program shares.
#pragma once

#include <cstdint>

namespace tessaro {

inline constexpr int kTgaHeaderSize = 18;
inline constexpr std::uint8_t kTgaTypeTrueColor = 2;
inline constexpr std::uint8_t kTgaTypeGrey = 3;
// Descriptor bit 5: set when the first stored row is the top one, clear when it is the bottom one.
inline constexpr std::uint8_t kTgaTopToBottom = 0x20;

// The field sizes add up to kTgaHeaderSize: 3 + 5 + 4 * 2 + 2 = 18 bytes.
struct TgaHeader {
  std::uint8_t id_length = 0;
  std::uint8_t colormap_type = 0;
  std::uint8_t image_type = 0;
  std::uint8_t colormap_spec[5] = {0, 0, 0, 0, 0};
  std::uint16_t x_origin = 0;
  std::uint16_t y_origin = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t pixel_depth = 0;
  std::uint8_t descriptor = 0;
};

void encode_tga_header(const TgaHeader& h, std::uint8_t out[kTgaHeaderSize]);
TgaHeader decode_tga_header(const std::uint8_t in[kTgaHeaderSize]);

}  // namespace tessaro
