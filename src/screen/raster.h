// Pixel-level helpers shared by the device's drawing files: the clip
// rectangle in screen coordinates, pixel stores that keep the change
// counter honest, and the fill-style colour of a pixel.
#pragma once

#include <cstdint>

#include "geometry/geometry.h"
#include "screen/device_state.h"

namespace screen {

// Inclusive rectangle in absolute screen coordinates. Empty when
// left > right or top > bottom.
struct ClipRect {
  int left, top, right, bottom;
  bool empty() const { return left > right || top > bottom; }
  bool contains(long long x, long long y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Where drawing may change pixels: the viewport when clipping is on,
// always intersected with the screen.
ClipRect clip_rect();

// Absolute coordinates of a viewport-relative point, in 64 bits so that
// wild arguments cannot overflow.
inline long long abs_x(long long x) {
  return x + state().vp_left;
}
inline long long abs_y(long long y) {
  return y + state().vp_top;
}

// Stores one palette index at an absolute position the caller has clipped.
inline void store(int x, int y, int value) {
  DeviceState& s = state();
  std::uint8_t& p = s.fb[static_cast<std::size_t>(y) * geometry::kScreenWidth + static_cast<std::size_t>(x)];
  const auto v = static_cast<std::uint8_t>(value & 0x0F);
  if (p != v) {
    p = v;
    ++s.generation;
  }
}

// Writes one pixel in the current write mode (XOR or copy), clipped.
void put_line_pixel(long long x, long long y, int color);

// Fills absolute row y from x0 to x1 (inclusive, any order) in the current
// fill style, clipped to `clip`.
void fill_span(const ClipRect& clip, long long y, long long x0, long long x1);

// The palette index the current fill style gives the absolute pixel (x, y).
// The slash pattern is aligned to the screen: row y % 8, bit x % 8.
int fill_value(int x, int y);

}  // namespace screen
