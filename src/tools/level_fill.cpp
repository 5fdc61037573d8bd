// AREA-FILL's other way: the connected region of the level under the seed
// (its four neighbours), whatever the levels around it, within the
// viewport (the drawing area).
#include <cstdint>
#include <utility>
#include <vector>

#include "screen/graphics.h"
#include "tools/shapes.h"

namespace tessaro {

void filllevel(int x, int y, int colour) {
  viewporttype vp;
  getviewsettings(&vp);
  const int width = vp.right - vp.left + 1, height = vp.bottom - vp.top + 1;
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const unsigned level = getpixel(x, y);
  if (level == static_cast<unsigned>(colour)) return;
  // Spans of a row: filled from the seed out, and the rows above and below
  // searched for more of the level along the span.
  std::vector<std::pair<int, int>> seeds{{x, y}};
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    if (getpixel(sx, sy) != level) continue;
    int left = sx, right = sx;
    while (left > 0 && getpixel(left - 1, sy) == level) --left;
    while (right < width - 1 && getpixel(right + 1, sy) == level) ++right;
    for (int i = left; i <= right; ++i) putpixel(i, sy, colour);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height) continue;
      bool inside = false;
      for (int i = left; i <= right; ++i) {
        const bool same = getpixel(i, ny) == level;
        if (same && !inside) seeds.emplace_back(i, ny);
        inside = same;
      }
    }
  }
}

}  // namespace tessaro
