// The depth palette: which palette index shows which depth level, the
// colours the levels are shown in, and the user's ways of choosing the
// foreground and background level (colour bar, swatches, picking).
#include "workspace/palette.h"

#include <cstdio>
#include <cstring>

#include "draw/primitives.h"
#include "geometry/geometry.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "workspace/layout.h"

namespace tessaro {

std::int16_t rgbpal[16][3];
namespace {
// The working palette starts as the start values (constant-initialised, so
// they are in place before this copy runs).
[[maybe_unused]] const bool rgbpal_started = (std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal), true);
}  // namespace
std::int16_t buprgbpal[16][3];

namespace {

// Colour cell k of the colour bar.
constexpr int kCellLeft = 3;
constexpr int kCellRight = 59;
constexpr int cell_top(int k) {
  return 227 + 15 * k;
}
constexpr int cell_bottom(int k) {
  return 240 + 15 * k;
}

// The palette index under screen pixel (x, y), always a valid table index.
int pixel_index(int x, int y) {
  return static_cast<int>(getpixel(x, y) & 15u);
}

}  // namespace

void blackpalette() {
  palettetype pal{};
  getpalette(&pal);
  for (int i = 0; i < 16; ++i) setrgbpalette(pal.colors[i], 0, 0, 0);
}

void setuppalette() {
  palettetype pal{};
  getpalette(&pal);
  for (int i = 0; i < 16; ++i) setrgbpalette(pal.colors[i], rgbpal[i][0], rgbpal[i][1], rgbpal[i][2]);
}

void setcolors(int foreground, int background) {
  for (int k = 0; k < 16; ++k)
    field3d(kCellLeft, cell_top(k), kCellRight, cell_bottom(k), 2, k == foreground, 3, 1);
  fillfield3d(2, 472, 30, 477, 1, color[foreground & 15]);
  fillfield3d(32, 472, 60, 477, 1, color[background & 15]);
}

void clr(int background, int clear) {
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  for (int k = 0; k < 16; ++k) {
    fillfield3d(kCellLeft, cell_top(k), kCellRight, cell_bottom(k), 2, color[k]);
    // White on the dark cells, black on the light ones.
    setcolor(k >= 3 && k <= 9 ? 15 : 0);
    char label[16];
    std::snprintf(label, sizeof label, "%i", k - background);
    outtextxy(32 - textwidth(label) / 2, 228 + 15 * k, label);
  }
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  if (clear)
    fillbox(geometry::kAreaLeft, geometry::kAreaTop, geometry::kAreaRight, geometry::kAreaBottom,
            color[background & 15]);
}

int chkgetcol(std::int16_t& foreground, std::int16_t& background) {
  const int x = M_xpos;
  const int y = M_ypos;
  std::int16_t* target = nullptr;
  if (y >= 472 && y <= 477 && x >= 2 && x <= 30) target = &foreground;
  if (y >= 472 && y <= 477 && x >= 32 && x <= 60) target = &background;
  if (target == nullptr) return 0;
  while (M_buttonstatus & 3) {
  }

  showstatus("Click on the color you want to pick up!");
  setmouselimit(geometry::kAreaLeft, geometry::kAreaTop, geometry::kAreaRight, geometry::kAreaBottom);
  bool cancelled = false;
  while (!(M_buttonstatus & 1)) {
    if (kbhit() && getch() == 27) {
      cancelled = true;
      break;
    }
  }
  if (!cancelled) {
    Mhide();
    *target = height[pixel_index(M_xpos, M_ypos)];
    Mshow();
    while (M_buttonstatus & 3) {
    }
  }
  resetmouselimit();
  resetstatus();
  return 1;
}

}  // namespace tessaro
