/*
 * Writes a grey TGA into the caller's buffer: header first, then one byte per pixel, level times
 * 16, so 15 becomes 240.
 */
#include "formats/depth_map_file.h"

#include "geometry/geometry.h"

namespace formats {

void encode_depth_map(const std::int8_t* levels, std::uint8_t* out) {
  encode_tga_header(make_tga_header(kTgaTypeGrey, geometry::kAreaWidth, geometry::kAreaHeight), out);
  std::uint8_t* pixels = out + kTgaHeaderSize;
  for (long i = 0; i < kDepthMapPixels; ++i) pixels[i] = static_cast<std::uint8_t>(levels[i] * 16);
}

}  // namespace formats
