// The relief box and ellipse: the shape is drawn once per level, scaled
// toward its centre, the innermost band last.
#include <cstdlib>

#include "draw/primitives.h"
#include "screen/mouse.h"
#include "tools/input.h"
#include "tools/ramp.h"
#include "tools/shapes.h"
#include "tools/tools.h"
#include "workspace/palette.h"

namespace tessaro {

namespace {

void eliband(int ax, int ay, int ex, int ey) {
  inverteli(ax, ay, ex - ax, ey - ay);
}

// Scaled coordinate rounded to the nearest pixel; the cast cuts toward
// zero, so values left of or above the area round toward it.
int scaled(float offset, float f, float centre) {
  return static_cast<int>(static_cast<double>(offset) * f + centre + 0.5);
}

}  // namespace

void box3dbands(const std::int16_t p[8], int outline, int centre) {
  const float cx = static_cast<float>((p[0] + p[2] + p[4] + p[6]) / 4.0);
  const float cy = static_cast<float>((p[1] + p[3] + p[5] + p[7]) / 4.0);
  float dx[4], dy[4];
  for (int i = 0; i < 4; ++i) {
    dx[i] = static_cast<float>(p[2 * i]) - cx;
    dy[i] = static_cast<float>(p[2 * i + 1]) - cy;
  }
  float f[kMaxBands];
  std::int16_t level[kMaxBands];
  const int n = levelramp(outline, centre, f, level);
  for (int k = 0; k < n; ++k) {
    int q[8];
    for (int i = 0; i < 4; ++i) {
      q[2 * i] = scaled(dx[i], f[k], cx);
      q[2 * i + 1] = scaled(dy[i], f[k], cy);
    }
    fillquadangle(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], color[level[k]]);
  }
}

void eli3dbands(int cx, int cy, int rx, int ry, int outline, int centre) {
  const float frx = static_cast<float>(rx);
  const float fry = static_cast<float>(ry);
  float f[kMaxBands];
  std::int16_t level[kMaxBands];
  const int n = levelramp(outline, centre, f, level);
  for (int k = 0; k < n; ++k) {
    filleli(cx, cy, static_cast<int>(static_cast<double>(f[k]) * frx + 0.5),
            static_cast<int>(static_cast<double>(f[k]) * fry + 0.5), color[level[k]]);
  }
}

void Box3d(int foreground, int background) {
  std::int16_t p[8];
  std::int16_t leftbutton = 0;
  if (parallelograminput(p, leftbutton)) return;
  int outline, centre;
  ramplevels(foreground, background, leftbutton, outline, centre);
  Mhide();
  box3dbands(p, outline, centre);
  Mshow();
}

void Eli3d(int foreground, int background) {
  std::int16_t ax, ay, ex, ey, leftflag;
  if (draginput(ax, ay, ex, ey, leftflag, eliband)) return;
  int outline, centre;
  ramplevels(foreground, background, leftflag, outline, centre);
  Mhide();
  eli3dbands(ax, ay, std::abs(ex - ax), std::abs(ey - ay), outline, centre);
  Mshow();
}

}  // namespace tessaro
