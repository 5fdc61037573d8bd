// The live view: the stereogram of a picture as it is now, for showing
// beside the picture while it is painted (the window's second view and the
// web page's). It uses the same generator as OKAY on a copy of the picture
// with a random state of its own, so OKAY's random sequence goes on as if
// no view had been made.
//
// Every call starts from the same random state, and each output row takes
// its random dots from a state of its own, so a row's dots depend only on
// the pattern strip and that row of the picture: what did not change stays
// still from one view to the next.
#pragma once

#include <cstdint>

namespace tessaro {

// screen: 640x480 palette indices, row-major (the depth map on screen).
// kindoffset: kKindBlackWhite .. kKindSuperColor (16 * (kind - 1)).
// invert: non-zero inverts the depth, as in OKAY.
// rdsperc: the black-dot threshold of Black/White.
// background: the background level (it fills columns 638..639).
// out: 640x480 palette indices; may not overlap screen.
void live_stereogram(const std::uint8_t* screen, int kindoffset, int invert, int rdsperc, int background,
                     std::uint8_t* out);

}  // namespace tessaro
