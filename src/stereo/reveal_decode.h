// The reveal decoder's matcher, shared by the decoder and the guess of the
// separation range.
#pragma once

#include <cstdint>

#include "stereo/free_generator.h"

namespace stereo::detail {

// Rows decoded together: as many as keep a band's bookkeeping (about 22
// bytes a pixel) within a core's cache, more for narrow pictures, at least
// four (the two rows read beside a band are read twice).
inline int band_rows(int width) {
  constexpr long kBandPixels = 1L << 15;
  const long rows = kBandPixels / (width > 0 ? width : 1);
  return static_cast<int>(rows < 4 ? 4 : rows > 32 ? 32 : rows);
}

// What a band of rows decoded: per pixel the separation found (0 where no
// separation matches clearly better than the others) and how many pixels
// matched clearly, with a cost under two thirds of the best unrelated one
// (the confidence figure counts these).
struct DecodedRows {
  long long clear = 0;
  long long pixels = 0;  // pixels whose pairs lie in the picture at every separation
};

// Rows y0..y1-1 of the separation picture of `img` (a well-formed picture),
// trying separations lo..hi: out gets (y1 - y0) * width values. The pair of
// pixel x is centred on x; pixels nearer the left or right border than half
// the largest separation are left undecided. The memory used grows with
// the width only, never with the range tried. With `clear`, it gets as
// many flags: 1 where the pixel matched surely (a cost under half of the
// best unrelated one: strays seldom do).
DecodedRows decode_rows(const RgbImage& img, int lo, int hi, int y0, int y1, float* out,
                        std::uint8_t* clear = nullptr);

}  // namespace stereo::detail
