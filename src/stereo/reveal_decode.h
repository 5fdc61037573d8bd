// The reveal decoder's matcher, shared by the decoder and the guess of the
// separation range.
#pragma once

#include "stereo/free_generator.h"

namespace stereo::detail {

// Rows y0..y1-1 of the separation picture of `img` (a well-formed
// picture), trying separations lo..hi: out gets (y1 - y0) * width values,
// 0 where no separation matches clearly better than the others.
void decode_rows(const RgbImage& img, int lo, int hi, int y0, int y1, float* out);

}  // namespace stereo::detail
