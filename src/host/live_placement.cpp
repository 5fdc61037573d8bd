#include "host/live_placement.h"

#include <algorithm>

namespace host {

namespace {

bool inside(const Rect& r, const Rect& area) {
  return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w && r.y + r.h <= area.y + area.h;
}

// Keeps `v` of length `len` within [lo, lo + span); the start wins when it
// cannot.
int clamp_into(int v, int len, int lo, int span) {
  return std::max(lo, std::min(v, lo + span - len));
}

}  // namespace

Rect place_live_view(const Rect& main, const Rect& usable, int gap, int min_w, int min_h) {
  for (int half = 0; half < 2; ++half) {
    const int w = std::min(std::max(half ? main.w / 2 : main.w, min_w), usable.w);
    const int h = std::min(std::max(half ? main.h / 2 : main.h, min_h), usable.h);
    const int beside_y = clamp_into(main.y, h, usable.y, usable.h);
    const int across_x = clamp_into(main.x, w, usable.x, usable.w);
    const Rect tries[] = {
        {main.x + main.w + gap, beside_y, w, h},  // right
        {main.x - gap - w, beside_y, w, h},       // left
        {across_x, main.y + main.h + gap, w, h},  // below
        {across_x, main.y - gap - h, w, h},       // above
    };
    for (const Rect& r : tries)
      if (inside(r, usable)) return r;
  }
  // Nowhere free: over the side of the main window that is farther from
  // the display's middle, so the picture's other side stays in view.
  const int w = std::min(std::max(main.w / 2, min_w), usable.w);
  const int h = std::min(std::max(main.h / 2, min_h), usable.h);
  const bool right = main.x + main.w / 2 >= usable.x + usable.w / 2;
  Rect r{right ? main.x + main.w - w : main.x, main.y, w, h};
  r.x = clamp_into(r.x, w, usable.x, usable.w);
  r.y = clamp_into(r.y, h, usable.y, usable.h);
  return r;
}

}  // namespace host
