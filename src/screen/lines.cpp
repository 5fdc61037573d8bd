// Pixels and lines: putpixel, getpixel, line, moveto/lineto, rectangle,
// drawpoly. All coordinates are relative to the viewport.
//
// Line rule: the line is walked from its first end point to its second
// along the longer axis, one pixel per step, both ends included. At step i
// of n the offset along the shorter axis (total m) is i*m/n rounded to the
// nearest integer, a tie going away from the first end point. So a line and
// its reverse can differ in tie pixels; callers that erase by redrawing
// draw from the same end.
#include <algorithm>
#include <cstdlib>

#include "geometry/geometry.h"
#include "screen/device_state.h"
#include "screen/graphics.h"
#include "screen/raster.h"

namespace screen {

void put_line_pixel(long long x, long long y, int color) {
  if (!clip_rect().contains(x, y)) return;
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  if (state().write_mode == XOR_PUT)
    store(ix, iy, state().fb[static_cast<std::size_t>(iy) * geometry::kScreenWidth + ix] ^ (color & 0x0F));
  else
    store(ix, iy, color);
}

namespace {

// Draws the line in absolute coordinates. Only the steps whose major
// coordinate lies inside the clip rectangle are visited, so lines with wild
// end points cost no more than on-screen ones.
void raster_line(long long x1, long long y1, long long x2, long long y2, int color) {
  const ClipRect clip = clip_rect();
  if (clip.empty()) return;
  const long long dx = x2 - x1, dy = y2 - y1;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long n = x_major ? std::llabs(dx) : std::llabs(dy);
  const long long m = x_major ? std::llabs(dy) : std::llabs(dx);
  const long long s_major = (x_major ? dx : dy) < 0 ? -1 : 1;
  const long long s_minor = (x_major ? dy : dx) < 0 ? -1 : 1;
  const long long major0 = x_major ? x1 : y1;
  const long long minor0 = x_major ? y1 : x1;
  if (n == 0) {
    put_line_pixel(x1, y1, color);
    return;
  }
  // Steps i with major0 + s_major*i inside [lo, hi].
  const long long lo = x_major ? clip.left : clip.top;
  const long long hi = x_major ? clip.right : clip.bottom;
  long long i_first, i_last;
  if (s_major > 0) {
    i_first = lo - major0;
    i_last = hi - major0;
  } else {
    i_first = major0 - hi;
    i_last = major0 - lo;
  }
  i_first = std::max(i_first, 0LL);
  i_last = std::min(i_last, n);
  if (i_first > i_last) return;
  // off(i) = (2*i*m + n) / (2*n), kept as quotient and remainder so that
  // each step costs an addition; only the start needs 128 bits.
  const long long two_n = 2 * n, two_m = 2 * m;
  const auto num0 = static_cast<__int128>(2) * i_first * m + n;
  long long off = static_cast<long long>(num0 / two_n);
  long long rem = static_cast<long long>(num0 % two_n);
  const bool xor_mode = state().write_mode == XOR_PUT;
  const int c = color & 0x0F;
  for (long long i = i_first; i <= i_last; ++i) {
    const long long major = major0 + s_major * i;
    const long long minor = minor0 + s_minor * off;
    const long long x = x_major ? major : minor, y = x_major ? minor : major;
    if (clip.contains(x, y)) {
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      store(ix, iy,
            xor_mode ? state().fb[static_cast<std::size_t>(iy) * geometry::kScreenWidth + ix] ^ c : c);
    }
    rem += two_m;
    while (rem >= two_n) {
      rem -= two_n;
      ++off;
    }
  }
}

}  // namespace

}  // namespace screen

using screen::abs_x;
using screen::abs_y;
using screen::state;

void putpixel(int x, int y, int color) {
  screen::plot(x, y, color);
}

unsigned getpixel(int x, int y) {
  const long long ax = abs_x(x), ay = abs_y(y);
  if (!screen::clip_rect().contains(ax, ay)) return 0;
  return state().fb[static_cast<std::size_t>(ay) * geometry::kScreenWidth + static_cast<std::size_t>(ax)];
}

void line(int x1, int y1, int x2, int y2) {
  screen::raster_line(abs_x(x1), abs_y(y1), abs_x(x2), abs_y(y2), state().color);
}

void moveto(int x, int y) {
  state().cp_x = x;
  state().cp_y = y;
}

void lineto(int x, int y) {
  line(state().cp_x, state().cp_y, x, y);
  moveto(x, y);
}

// The outline touches every pixel once, so in XOR mode a rectangle drawn
// twice vanishes and its corners are inverted like any other pixel.
void rectangle(int left, int top, int right, int bottom) {
  const long long l = abs_x(std::min(left, right)), r = abs_x(std::max(left, right));
  const long long t = abs_y(std::min(top, bottom)), b = abs_y(std::max(top, bottom));
  const int c = state().color;
  const screen::ClipRect clip = screen::clip_rect();
  if (clip.empty()) return;
  const long long xl = std::max(l, static_cast<long long>(clip.left));
  const long long xr = std::min(r, static_cast<long long>(clip.right));
  for (long long x = xl; x <= xr; ++x) {
    screen::put_line_pixel(x, t, c);
    if (b != t) screen::put_line_pixel(x, b, c);
  }
  const long long yt = std::max(t + 1, static_cast<long long>(clip.top));
  const long long yb = std::min(b - 1, static_cast<long long>(clip.bottom));
  for (long long y = yt; y <= yb; ++y) {
    screen::put_line_pixel(l, y, c);
    if (r != l) screen::put_line_pixel(r, y, c);
  }
}

// drawpoly ignores the write mode: only line, lineto and rectangle XOR.
void drawpoly(int numpoints, const int* polypoints) {
  if (numpoints <= 0 || !polypoints) return;
  const int mode = state().write_mode;
  state().write_mode = COPY_PUT;
  if (numpoints == 1) putpixel(polypoints[0], polypoints[1], state().color);
  for (int i = 0; i + 1 < numpoints; ++i)
    line(polypoints[2 * i], polypoints[2 * i + 1], polypoints[2 * i + 2], polypoints[2 * i + 3]);
  state().write_mode = mode;
}
