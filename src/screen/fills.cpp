// Filled shapes: bar, fillpoly, fillellipse, pieslice, floodfill, and the
// fill-style helpers they share.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/geometry.h"
#include "screen/device_state.h"
#include "screen/graphics.h"
#include "screen/raster.h"

namespace screen {

namespace {

// Fill pattern 4, the diagonal slashes: one byte per row, top first, the
// leftmost pixel in the high bit.
constexpr std::uint8_t kSlashPattern[8] = {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70};

// The byte of the fill pattern for absolute row y (patterns other than the
// empty fill and the slashes are drawn solid).
std::uint8_t pattern_row(int y) {
  switch (state().fill_pattern) {
    case EMPTY_FILL:
      return 0x00;
    case LTSLASH_FILL:
      return kSlashPattern[y & 7];
    default:
      return 0xFF;
  }
}

}  // namespace

int fill_value(int x, int y) {
  return ((pattern_row(y) >> (7 - (x & 7))) & 1) ? state().fill_color : 0;
}

void fill_span(const ClipRect& clip, long long y, long long x0, long long x1) {
  if (x0 > x1) std::swap(x0, x1);
  if (y < clip.top || y > clip.bottom) return;
  x0 = std::max(x0, static_cast<long long>(clip.left));
  x1 = std::min(x1, static_cast<long long>(clip.right));
  if (x0 > x1) return;
  DeviceState& s = state();
  const int iy = static_cast<int>(y);
  const std::uint8_t bits = pattern_row(iy);
  const auto on = static_cast<std::uint8_t>(s.fill_color & 0x0F);
  std::uint8_t* first = s.fb.data() + static_cast<std::size_t>(iy) * geometry::kScreenWidth + x0;
  std::uint8_t* last = s.fb.data() + static_cast<std::size_t>(iy) * geometry::kScreenWidth + x1 + 1;
  if (bits == 0x00 || bits == 0xFF) {
    const std::uint8_t v = bits ? on : 0;
    if (std::find_if(first, last, [v](std::uint8_t p) { return p != v; }) == last) return;
    std::fill(first, last, v);
    ++s.generation;
    return;
  }
  bool changed = false;
  for (long long x = x0; x <= x1; ++x, ++first) {
    const std::uint8_t v = ((bits >> (7 - (x & 7))) & 1) ? on : 0;
    changed |= *first != v;
    *first = v;
  }
  if (changed) ++s.generation;
}

namespace {

// Plain copy-mode span in one colour (outlines of the filled shapes).
void color_span(const ClipRect& clip, long long y, long long x0, long long x1, int color) {
  if (x0 > x1 || y < clip.top || y > clip.bottom) return;
  x0 = std::max(x0, static_cast<long long>(clip.left));
  x1 = std::min(x1, static_cast<long long>(clip.right));
  for (long long x = x0; x <= x1; ++x) store(static_cast<int>(x), static_cast<int>(y), color);
}

// Outline of a polygon in the current colour, closed, in copy mode.
void closed_outline(int numpoints, const int* pts) {
  const int mode = state().write_mode;
  state().write_mode = COPY_PUT;
  for (int i = 0; i < numpoints; ++i) {
    const int j = (i + 1) % numpoints;
    line(pts[2 * i], pts[2 * i + 1], pts[2 * j], pts[2 * j + 1]);
  }
  state().write_mode = mode;
}

// An edge crossing of a scan line, x = num / den with den > 0; 128 bits
// so that no coordinates the callers pass can overflow.
struct Crossing {
  __int128 num, den;
};

long long floor_div(__int128 a, __int128 b) {
  return static_cast<long long>(a / b - ((a % b != 0) && ((a < 0) != (b < 0))));
}
long long ceil_div(__int128 a, __int128 b) {
  return -floor_div(-a, b);
}

// Half width of row dy of the filled ellipse, or -1 outside it. A pixel
// belongs to the ellipse when its centre lies inside the ellipse with radii
// rx + 1/2 and ry + 1/2, so radius 0 gives a one-pixel-wide line and the
// shape is symmetric about both axes.
long long ellipse_half_width(long long rx, long long ry, long long dy) {
  if (dy < -ry || dy > ry) return -1;
  const double t = static_cast<double>(dy) / (static_cast<double>(ry) + 0.5);
  return static_cast<long long>(std::floor((static_cast<double>(rx) + 0.5) * std::sqrt(1.0 - t * t)));
}

// dst[i] = 1 where src[i] == value, else 0, for palette indices (0..15):
// eight pixels at a time, a byte of src ^ value being zero exactly when
// adding 0x0F leaves its bit 4 clear.
void mark_equal(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, std::uint8_t value) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t splat = kOnes * value;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, src + i, 8);
    const std::uint64_t x = (v ^ splat) & (kOnes * 0x0F);
    const std::uint64_t eq = (~(x + kOnes * 0x0F) & (kOnes * 0x10)) >> 4;
    std::memcpy(dst + i, &eq, 8);
  }
  for (; i < n; ++i) dst[i] = src[i] == value;
}

}  // namespace

}  // namespace screen

using screen::abs_x;
using screen::abs_y;
using screen::state;

void bar(int left, int top, int right, int bottom) {
  const screen::ClipRect clip = screen::clip_rect();
  if (clip.empty()) return;
  const long long l = abs_x(std::min(left, right)), r = abs_x(std::max(left, right));
  const long long t = std::max(abs_y(std::min(top, bottom)), static_cast<long long>(clip.top));
  const long long b = std::min(abs_y(std::max(top, bottom)), static_cast<long long>(clip.bottom));
  for (long long y = t; y <= b; ++y) screen::fill_span(clip, y, l, r);
}

// The inside is filled by the even-odd rule, sampled at pixel centres: on
// each row, every edge whose vertical extent [ymin, ymax) contains the row
// crosses it, and the pixels from the ceiling of one crossing to the floor of
// the next are inside. The outline then covers the border pixels, so
// concave, self-intersecting and degenerate polygons all come out closed.
void fillpoly(int numpoints, const int* polypoints) {
  if (numpoints <= 0 || !polypoints) return;
  const screen::ClipRect clip = screen::clip_rect();
  if (clip.empty()) return;
  std::vector<long long> xs(static_cast<std::size_t>(numpoints)), ys(static_cast<std::size_t>(numpoints));
  long long ymin = abs_y(polypoints[1]), ymax = ymin;
  for (int i = 0; i < numpoints; ++i) {
    xs[i] = abs_x(polypoints[2 * i]);
    ys[i] = abs_y(polypoints[2 * i + 1]);
    ymin = std::min(ymin, ys[i]);
    ymax = std::max(ymax, ys[i]);
  }
  ymin = std::max(ymin, static_cast<long long>(clip.top));
  ymax = std::min(ymax, static_cast<long long>(clip.bottom));
  std::vector<screen::Crossing> cross;
  for (long long y = ymin; y <= ymax; ++y) {
    cross.clear();
    for (int i = 0; i < numpoints; ++i) {
      const int j = (i + 1) % numpoints;
      long long xa = xs[i], ya = ys[i], xb = xs[j], yb = ys[j];
      if (ya == yb) continue;
      if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      if (y < ya || y >= yb) continue;
      // x = xa + (y - ya) * (xb - xa) / (yb - ya)
      const __int128 den = yb - ya;
      cross.push_back({xa * den + static_cast<__int128>(y - ya) * (xb - xa), den});
    }
    std::sort(cross.begin(), cross.end(), [](const screen::Crossing& a, const screen::Crossing& b) {
      return a.num * b.den < b.num * a.den;
    });
    for (std::size_t k = 0; k + 1 < cross.size(); k += 2) {
      const long long x0 = screen::ceil_div(cross[k].num, cross[k].den);
      const long long x1 = screen::floor_div(cross[k + 1].num, cross[k + 1].den);
      if (x0 <= x1) screen::fill_span(clip, y, x0, x1);
    }
  }
  if (numpoints == 1)
    putpixel(polypoints[0], polypoints[1], state().color);
  else
    screen::closed_outline(numpoints, polypoints);
}

// The ellipse is the set of rows [cx - w, cx + w] (see ellipse_half_width);
// its outline is every pixel of the set with a 4-neighbour outside it, drawn
// in the current colour; the rest takes the fill style.
void fillellipse(int x, int y, int xradius, int yradius) {
  const screen::ClipRect clip = screen::clip_rect();
  if (clip.empty()) return;
  const long long rx = std::llabs(static_cast<long long>(xradius));
  const long long ry = std::llabs(static_cast<long long>(yradius));
  const long long cx = abs_x(x), cy = abs_y(y);
  const long long dy0 = std::max(-ry, clip.top - cy), dy1 = std::min(ry, clip.bottom - cy);
  const int c = state().color;
  for (long long dy = dy0; dy <= dy1; ++dy) {
    const long long w = screen::ellipse_half_width(rx, ry, dy);
    const long long inner = std::min(
        {w - 1, screen::ellipse_half_width(rx, ry, dy - 1), screen::ellipse_half_width(rx, ry, dy + 1)});
    const long long row = cy + dy;
    if (inner >= 0) screen::fill_span(clip, row, cx - inner, cx + inner);
    screen::color_span(clip, row, cx - w, cx - inner - 1, c);
    screen::color_span(clip, row, cx + inner + 1, cx + w, c);
  }
}

// A full turn is the filled circle of fillellipse. A part of a turn keeps
// the pixels of that circle whose direction from the centre (degrees,
// counter-clockwise from the positive x axis, y pointing up) lies between
// the two angles; its outline again is the pixels next to the outside.
void pieslice(int x, int y, int stangle, int endangle, int radius) {
  long long st = stangle % 360, en = endangle % 360;
  if (st < 0) st += 360;
  if (en < 0) en += 360;
  if (en <= st) en += 360;
  if (endangle - static_cast<long long>(stangle) >= 360) {
    fillellipse(x, y, radius, radius);
    return;
  }
  const screen::ClipRect clip = screen::clip_rect();
  if (clip.empty()) return;
  const long long r = std::llabs(static_cast<long long>(radius));
  const long long cx = abs_x(x), cy = abs_y(y);
  auto inside = [&](long long dx, long long dy) {
    if (std::llabs(dx) > screen::ellipse_half_width(r, r, dy)) return false;
    if (dx == 0 && dy == 0) return true;
    double a = std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / 3.14159265358979323846;
    if (a < 0) a += 360.0;
    if (a < static_cast<double>(st)) a += 360.0;
    return a <= static_cast<double>(en);
  };
  const int c = state().color;
  for (long long dy = std::max(-r, clip.top - cy); dy <= std::min(r, clip.bottom - cy); ++dy)
    for (long long dx = std::max(-r, clip.left - cx); dx <= std::min(r, clip.right - cx); ++dx) {
      if (!inside(dx, dy)) continue;
      const bool edge =
          !inside(dx - 1, dy) || !inside(dx + 1, dy) || !inside(dx, dy - 1) || !inside(dx, dy + 1);
      const int px = static_cast<int>(cx + dx), py = static_cast<int>(cy + dy);
      screen::store(px, py, edge ? c : screen::fill_value(px, py));
    }
}

// Fills the 4-connected region of pixels not of colour `border` around the
// seed, bounded also by the clip rectangle. Whole runs of a row are filled at
// once; the runs of the rows above and below that still need filling wait on
// an explicit stack, which grows as needed, so no region is too large. The
// walk runs on a separate map of blocked pixels (border colour, or already
// filled), so it works even when the fill style paints pixels in the border
// colour or leaves them as they were.
void floodfill(int x, int y, int border) {
  const screen::ClipRect clip = screen::clip_rect();
  const long long sx = abs_x(x), sy = abs_y(y);
  if (!clip.contains(sx, sy)) return;
  screen::DeviceState& s = state();
  const auto b = static_cast<std::uint8_t>(border & 0x0F);
  constexpr std::size_t W = geometry::kScreenWidth;
  if (s.fb[static_cast<std::size_t>(sy) * W + static_cast<std::size_t>(sx)] == b) return;

  // blocked[] holds 1 for border pixels and filled pixels, 0 for pixels still
  // to fill; only the clip rectangle's part is used.
  static std::vector<std::uint8_t> blocked;
  blocked.resize(W * geometry::kScreenHeight);
  const int clip_width = clip.right - clip.left + 1;
  for (int ry = clip.top; ry <= clip.bottom; ++ry)
    screen::mark_equal(s.fb.data() + ry * W + clip.left, blocked.data() + ry * W + clip.left,
                       static_cast<std::size_t>(clip_width), b);
  struct Seed {
    int x, y;
  };
  static std::vector<Seed> stack;
  stack.clear();
  stack.push_back({static_cast<int>(sx), static_cast<int>(sy)});
  while (!stack.empty()) {
    const Seed p = stack.back();
    stack.pop_back();
    std::uint8_t* row = blocked.data() + p.y * W;
    if (row[p.x]) continue;
    int l = p.x;
    while (l > clip.left && !row[l - 1]) --l;
    const int rest = clip.right - p.x + 1;
    const void* stop = std::memchr(row + p.x, 1, static_cast<std::size_t>(rest));
    const int r = stop ? static_cast<int>(static_cast<const std::uint8_t*>(stop) - row) - 1 : clip.right;
    std::fill(row + l, row + r + 1, 1);
    screen::fill_span(clip, p.y, l, r);
    for (const int ny : {p.y - 1, p.y + 1}) {
      if (ny < clip.top || ny > clip.bottom) continue;
      const std::uint8_t* nrow = blocked.data() + ny * W;
      // One seed per run of open pixels over [l, r].
      const std::uint8_t* q = nrow + l;
      const std::uint8_t* end = nrow + r + 1;
      while (q < end) {
        q = static_cast<const std::uint8_t*>(std::memchr(q, 0, static_cast<std::size_t>(end - q)));
        if (!q) break;
        stack.push_back({static_cast<int>(q - nrow), ny});
        q = static_cast<const std::uint8_t*>(std::memchr(q, 1, static_cast<std::size_t>(end - q)));
        if (!q) break;
      }
    }
  }
}
