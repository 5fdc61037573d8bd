/*
 * Builds one banded test picture in two encodings from the same level function. The Targa stores
 * the grey itself, while the PNG stores the level as an index into a palette of those greys, so
 * both show the same shades.
 */
#include "support/band_picture.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "formats/png_writer.h"
#include "support/targa_builder.h"

namespace support {

namespace {

int grey_of(int level) {
  return 16 * level + 8;
}

}  // namespace

int bands_level_at(int x, int y) {
  // Bands are 23 pixels wide and 17 high: at (50, 40) this gives (2 + 3 * 2) % 16 = 8, which
  // grey_of turns into 136.
  return (x / 23 + 3 * (y / 17)) % 16;
}

std::string bands_targa() {
  std::string f = tga_header(3, 8, kBandsWidth, kBandsHeight, true);
  for (int y = 0; y < kBandsHeight; ++y)
    for (int x = 0; x < kBandsWidth; ++x) f.push_back(static_cast<char>(grey_of(bands_level_at(x, y))));
  return f;
}

std::string bands_png() {
  std::vector<std::uint8_t> levels;
  for (int y = 0; y < kBandsHeight; ++y)
    for (int x = 0; x < kBandsWidth; ++x) levels.push_back(static_cast<std::uint8_t>(bands_level_at(x, y)));
  formats::PngLayout layout;
  layout.width = kBandsWidth;
  layout.height = kBandsHeight;
  for (int l = 0; l < 16; ++l) {
    const auto g = static_cast<std::uint8_t>(grey_of(l));
    layout.palette.push_back({g, g, g});
  }
  const auto bytes = formats::encode_png(layout, levels.data(), kBandsWidth);
  if (!bytes) throw std::runtime_error("the banded PNG: " + bytes.error().message());
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace support
