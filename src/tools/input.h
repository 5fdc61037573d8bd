// The input protocols the drawing tools share. All positions are
// drawing-area coordinates (screen minus (66, 2)); every rubber band is an
// XOR figure, so drawing it twice erases it.
#pragma once

#include <cstdint>

namespace tessaro {

// Draws (and, called again alike, erases) a rubber band from the anchor
// (ax, ay) to the end point (ex, ey).
using RubberBand = void (*)(int ax, int ay, int ex, int ey);

// Drag input: anchor = pointer at entry (a button is down); follows the
// pointer until both buttons are up or ESC. Returns 1 when cancelled by
// ESC (band erased, buttons released), else 0 with the end point and the
// left-button flag sampled in the previous pass.
int draginput(std::int16_t& ax, std::int16_t& ay, std::int16_t& ex, std::int16_t& ey, std::int16_t& leftflag,
              RubberBand band);

// Parallelogram input: P0..P3 as x,y pairs in p[8]; `leftbutton` is 1 when
// the finishing button was the left one. Returns 1 when cancelled.
int parallelograminput(std::int16_t p[8], std::int16_t& leftbutton);

// Corner input: corners into px/py (room for 100), their count into n
// (P0 included); `leftbutton` as above. Returns 1 when cancelled or
// abandoned (more than 99 vertices).
inline constexpr int kMaxCorners = 100;
int cornerinput(std::int16_t px[kMaxCorners], std::int16_t py[kMaxCorners], std::int16_t& n,
                std::int16_t& leftbutton);

}  // namespace tessaro
