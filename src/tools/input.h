// The input protocols the drawing tools share. All positions are
// drawing-area coordinates (screen minus (66, 2)); every rubber band is an
// XOR figure, so drawing it twice erases it.
#pragma once

#include <cstdint>
#include <functional>

#include "geometry/geometry.h"

namespace tessaro {

// Screen origin of the drawing area and the mark for "nothing drawn yet",
// a position no pointer can take.
inline constexpr int kAreaLeft = geometry::kAreaLeft;
inline constexpr int kAreaTop = geometry::kAreaTop;
inline constexpr int kAreaRight = geometry::kAreaRight;
inline constexpr int kAreaBottom = geometry::kAreaBottom;
inline constexpr std::int16_t kNothingDrawn = 1000;

// The drawing-area viewport with clipping, as every tool draws in it.
void setdrawingviewport();

// Draws (and, called again alike, erases) a rubber band from the anchor
// (ax, ay) to the end point (ex, ey).
using RubberBand = void (*)(int ax, int ay, int ex, int ey);

// Where a rubber band was last drawn: the screen position of the pointer
// it followed, none before the first pass.
struct PointerMark {
  int x = kNothingDrawn;
  int y = kNothingDrawn;
  bool drawn() const { return x != kNothingDrawn; }
};

// Draws (and, called again alike, erases) a rubber band for the pointer
// at screen position (x, y).
using BandAt = std::function<void(int x, int y)>;

// One pass of a rubber band that follows the pointer, as every drag goes:
// waits while the pointer stands at the mark, no key waits and the
// buttons of `mask` are down (`down`) or all up (!`down`); reads a
// waiting key; erases the band at the mark (none before the first pass),
// marks the pointer and draws the band there. Returns 1 when the key read
// was ESC; other keys are swallowed.
int followpointer(PointerMark& mark, int mask, bool down, const BandAt& band);

// Drag input: anchor = pointer at entry (a button is down); follows the
// pointer until both buttons are up or ESC. Returns 1 when cancelled by
// ESC (band erased, buttons released), else 0 with the end point and the
// left-button flag sampled in the previous pass. The band is erased on
// every way out.
int draginput(std::int16_t& ax, std::int16_t& ay, std::int16_t& ex, std::int16_t& ey, std::int16_t& leftflag,
              RubberBand band);

// Parallelogram input: P0..P3 as x,y pairs in p[8]; `leftbutton` is 1 when
// the finishing button was the left one. Returns 1 when cancelled (outline
// erased, buttons released).
int parallelograminput(std::int16_t p[8], std::int16_t& leftbutton);

// Corner input. On return px/py hold P0..P(n-1): P0 is the press point,
// then the clicked corners, and P(n-1) is the end of the last rubber line
// (the pointer when the input ended), which is no vertex. The lines
// P(k-1)-Pk for k = 1..n-1 are still drawn (XOR); the caller erases them.
// `leftbutton` is 1 when the last click was made with the left button.
// Returns 1 when cancelled by ESC or abandoned (more than 99 vertices).
inline constexpr int kMaxCorners = 101;
int cornerinput(std::int16_t px[kMaxCorners], std::int16_t py[kMaxCorners], std::int16_t& n,
                std::int16_t& leftbutton);

}  // namespace tessaro
