// The cylinder: a parallelogram graded across one direction only, the
// bands narrowing toward the middle line and keeping their full length.
#include "draw/primitives.h"
#include "screen/mouse.h"
#include "tools/input.h"
#include "tools/ramp.h"
#include "tools/shapes.h"
#include "tools/tools.h"
#include "workspace/palette.h"

namespace tessaro {

namespace {

// (corner - mid) * f + mid, cut toward zero with no rounding.
int outward(int corner, float mid, float f) {
  return static_cast<int>((corner - static_cast<double>(mid)) * f + mid);
}

// mid - (corner - mid) * f, cut toward zero with no rounding.
int inward(int corner, float mid, float f) {
  return static_cast<int>(mid - (corner - static_cast<double>(mid)) * f);
}

float midpoint(int a, int b) {
  return static_cast<float>((a + b) / 2.0);
}

}  // namespace

void cylbands(const std::int16_t p[8], int outline, int centre, int parallel) {
  // Edge midpoints M01, M12, M23, M30.
  float mx[4], my[4];
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    mx[i] = midpoint(p[2 * i], p[2 * j]);
    my[i] = midpoint(p[2 * i + 1], p[2 * j + 1]);
  }
  float f[kMaxBands];
  std::int16_t level[kMaxBands];
  const int n = levelramp(outline, centre, f, level);
  // The axis runs through M30-M12 (parallel to the first edge) or through
  // M01-M23 (parallel to the second edge): a is the midpoint on an edge
  // at P1, b the one on the opposite edge, whose corner is far.
  const int a = parallel ? 1 : 0;
  const int b = parallel ? 3 : 2;
  const int far = parallel ? 0 : 2;
  for (int k = 0; k < n; ++k) {
    int q[8];
    q[0] = outward(p[2], mx[a], f[k]);
    q[1] = outward(p[3], my[a], f[k]);
    q[2] = inward(p[2], mx[a], f[k]);
    q[3] = inward(p[3], my[a], f[k]);
    q[4] = inward(p[2 * far], mx[b], f[k]);
    q[5] = inward(p[2 * far + 1], my[b], f[k]);
    q[6] = outward(p[2 * far], mx[b], f[k]);
    q[7] = outward(p[2 * far + 1], my[b], f[k]);
    fillquadangle(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], color[level[k]]);
  }
}

void Cyl(int foreground, int background) {
  std::int16_t p[8];
  std::int16_t leftbutton = 0;
  if (parallelograminput(p, leftbutton)) return;
  Mhide();
  int outline, centre;
  ramplevels(foreground, background, leftbutton, outline, centre);
  cylbands(p, outline, centre, toolsettings[24]);
  Mshow();
}

}  // namespace tessaro
