#include "stereo/stereogram_file.h"

#include <cstring>

#include "formats/targa_header.h"
#include "geometry/geometry.h"
#include "stereo/generator.h"
#include "stereo/supercolor.h"

namespace tessaro {

namespace {

using geometry::kScreenHeight;
using geometry::kScreenWidth;

}  // namespace

long stereogram_file_size(int kindoffset) {
  return kindoffset == 0 ? formats::kGreyStereogramFileSize : formats::kColorStereogramFileSize;
}

void encode_stereogram(const std::uint8_t* indices, std::int16_t pal[16][3], int kindoffset,
                       std::uint8_t* out) {
  const bool grey = kindoffset == 0;
  formats::encode_tga_header(
      formats::make_tga_header(grey ? formats::kTgaTypeGrey : formats::kTgaTypeTrueColor, kScreenWidth,
                               kScreenHeight),
      out);
  out += formats::kTgaHeaderSize;
  // The bytes of each palette index, renewed per row where the palette
  // changes from row to row (Super Color).
  std::uint8_t bytes[16][3];
  const auto make_table = [&] {
    for (int p = 0; p < 16; ++p) {
      bytes[p][0] = grey ? (p == 0 ? 0 : 255) : static_cast<std::uint8_t>(pal[p][2]);
      bytes[p][1] = static_cast<std::uint8_t>(pal[p][1]);
      bytes[p][2] = static_cast<std::uint8_t>(pal[p][0]);
    }
  };
  make_table();
  for (int y = 0; y < kScreenHeight; ++y) {
    if (kindoffset == kKindSuperColor && y >= 15) {
      CalcCols(pal, y - 15);
      make_table();
    }
    const std::uint8_t* row = indices + y * kScreenWidth;
    if (grey) {
      // Black for index 0, white for the rest. Block by block through a
      // copy, so that `out` may trail the indices it overwrites.
      constexpr int kBlock = 64;
      static_assert(kScreenWidth % kBlock == 0);
      for (int x = 0; x < kScreenWidth; x += kBlock) {
        std::uint8_t block[kBlock];
        std::memcpy(block, row + x, kBlock);
        for (std::uint8_t& b : block) b = (b & 15) != 0 ? 255 : 0;
        std::memcpy(out + x, block, kBlock);
      }
      out += kScreenWidth;
    } else {
      for (int x = 0; x < kScreenWidth; ++x, out += 3) {
        const std::uint8_t* b = bytes[row[x] & 15];
        out[0] = b[0];
        out[1] = b[1];
        out[2] = b[2];
      }
    }
  }
}

}  // namespace tessaro
