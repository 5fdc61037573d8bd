/*
 * Re-encodes a finished Targa stereogram as PNG, skipping its header and, for colour, reordering
 * the samples in a second buffer.
 */
#include "rds/png_io.h"

#include "formats/png_writer.h"
#include "formats/targa_header.h"
#include "geometry/geometry.h"

namespace rds {

bool targa_to_png(const std::vector<std::uint8_t>& targa, bool grey, std::vector<std::uint8_t>& out) {
  using geometry::kScreenHeight;
  using geometry::kScreenWidth;
  const int bpp = grey ? 1 : 3;
  // The size comes from the screen constants, not from the header, so `targa` must hold the header
  // and a full screen of bpp-byte pixels.
  const std::uint8_t* pixels = targa.data() + formats::kTgaHeaderSize;
  std::vector<std::uint8_t> rgb;
  if (!grey) {  // blue, green, red -> red, green, blue
    rgb.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = pixels[i + 2];
      rgb[i + 1] = pixels[i + 1];
      rgb[i + 2] = pixels[i];
    }
    pixels = rgb.data();
  }
  formats::PngLayout layout;
  layout.width = kScreenWidth;
  layout.height = kScreenHeight;
  layout.channels = bpp;
  auto png = formats::encode_png(layout, pixels, static_cast<std::ptrdiff_t>(kScreenWidth) * bpp);
  // `out` keeps its old contents when encoding fails.
  if (!png) return false;
  out = std::move(*png);
  return true;
}

}  // namespace rds
