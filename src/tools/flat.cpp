// The flat tools: one shape in one level, the level of the button that
// places it.
#include <cmath>

#include "draw/primitives.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/input.h"
#include "tools/shapes.h"
#include "tools/tools.h"
#include "workspace/palette.h"

namespace tessaro {

namespace {

void eliband(int ax, int ay, int ex, int ey) {
  inverteli(ax, ay, ex - ax, ey - ay);
}

int levelcolor(int foreground, int background, int leftbutton) {
  return color[leftbutton ? foreground : background];
}

}  // namespace

void Box(int foreground, int background) {
  std::int16_t p[8];
  std::int16_t leftbutton = 0;
  if (parallelograminput(p, leftbutton)) return;
  Mhide();
  fillquadangle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                levelcolor(foreground, background, leftbutton));
  Mshow();
}

void Eli(int foreground, int background) {
  std::int16_t ax, ay, ex, ey, leftflag;
  if (draginput(ax, ay, ex, ey, leftflag, eliband)) return;
  Mhide();
  filleli(ax, ay, ex - ax, ey - ay, levelcolor(foreground, background, leftflag));
  Mshow();
}

void Poly(int foreground, int background) {
  std::int16_t px[kMaxCorners], py[kMaxCorners];
  std::int16_t n = 0, leftbutton = 1;
  const int cancel = cornerinput(px, py, n, leftbutton);
  Mhide();
  // Every line of the open polyline, the last rubber line included.
  for (int k = 1; k < n; ++k) invertline(px[k - 1], py[k - 1], px[k], py[k]);
  const int vertices = n - 1;  // the rubber line's end is no vertex
  if (cancel || vertices < 2) {
    Mshow();
    return;
  }
  int points[2 * kMaxCorners];
  for (int k = 0; k < vertices; ++k) {
    points[2 * k] = px[k];
    points[2 * k + 1] = py[k];
  }
  const int c = levelcolor(foreground, background, leftbutton);
  setcolor(c);
  setfillstyle(SOLID_FILL, c);
  fillpoly(vertices, points);
  Mshow();
}

void Fill(int foreground, int background) {
  const int x = M_xpos - kAreaLeft;
  const int y = M_ypos - kAreaTop;
  const int c = levelcolor(foreground, background, M_buttonstatus & 1);
  while (M_buttonstatus & 3) {
  }
  Mhide();
  if (toolsettings[kFillUpToLevel] != 0) {
    // The fill colour is its own border: the fill runs over every other level.
    setfillstyle(SOLID_FILL, c);
    floodfill(x, y, c);
  } else {
    filllevel(x, y, c);
  }
  Mshow();
}

void freehandsegment(int lx, int ly, int x, int y, int r, int square) {
  // Unit spacing along the segment keeps a fast stroke continuous; t is
  // accumulated, so the end stamp may be missed by rounding and is then
  // made by the next segment.
  const double dx = x - lx, dy = y - ly;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double step = d == 0 ? 1.0 : 1.0 / d;
  for (double t = 0; t <= 1; t += step) {
    const int sx = static_cast<int>(dx * t + 0.5) + lx;
    const int sy = static_cast<int>(dy * t + 0.5) + ly;
    if (square)
      bar(sx - r, sy - r, sx + r, sy + r);
    else
      fillellipse(sx, sy, r, r);
  }
}

void Freehanddraw(int foreground, int background) {
  const int r = toolsettings[27];
  const int square = toolsettings[28];
  const int c = levelcolor(foreground, background, M_buttonstatus & 1);
  setcolor(c);
  setfillstyle(SOLID_FILL, c);
  std::int16_t lastx = kNothingDrawn, lasty = kNothingDrawn;  // screen position last painted
  int lx = 0, ly = 0;                                         // its drawing-area position
  while (M_buttonstatus & 3) {
    while (M_xpos == lastx && M_ypos == lasty && (M_buttonstatus & 3)) {
    }
    const std::int16_t sx = M_xpos, sy = M_ypos;
    const int x1 = sx - kAreaLeft, y1 = sy - kAreaTop;
    if (lastx == kNothingDrawn) {
      lx = x1;
      ly = y1;
    }
    Mhide();
    freehandsegment(lx, ly, x1, y1, r, square);
    Mshow();
    lastx = sx;
    lasty = sy;
    lx = x1;
    ly = y1;
  }
}

}  // namespace tessaro
