/*
 * Turns two levels into nested bands: ramplevels orders the pair, then levelramp gives each band
 * its scale and level.
 */
#include "tools/ramp.h"

#include <cmath>

#include "workspace/globals.h"

namespace tessaro {

float rampfactor(int k, int n, int roundprofile) {
  // For n = 4 this runs 1, 0.75, 0.5, 0.25; it stays above 0.
  const float t = static_cast<float>(n - k) / static_cast<float>(n);
  if (!roundprofile) return t;
  // 1.57, not pi/2: the outermost band is a hair smaller than the shape.
  return static_cast<float>(std::sin(1.57 * static_cast<double>(t)));
}

int levelramp(int outline, int centre, float f[kMaxBands], std::int16_t level[kMaxBands]) {
  const int lo = outline < centre ? outline : centre;
  const int hi = outline < centre ? centre : outline;
  // Both ends count, so levels may differ by at most 15 to fit kMaxBands.
  const int n = hi - lo + 1;
  for (int k = 0; k < n; ++k) {
    f[k] = rampfactor(k, n, round);
    // Outline 5 and centre 2 store 5, 4, 3, 2.
    level[k] = static_cast<std::int16_t>(outline <= centre ? outline + k : outline - k);
  }
  return n;
}

void ramplevels(int foreground, int background, int leftbutton, int& outline, int& centre) {
  centre = leftbutton ? foreground : background;
  outline = leftbutton ? background : foreground;
}

}  // namespace tessaro
