// The level ramp of the relief tools: nested copies of a shape, one per
// level from the outline level to the centre level, each scaled toward the
// shape's centre and drawn over the previous ones.
#pragma once

#include <cstdint>

namespace tessaro {

inline constexpr int kMaxBands = 16;

// Scale factor of band k (0 = outermost) of n bands; `roundprofile` picks
// the dome (sine) profile instead of the straight one.
float rampfactor(int k, int n, int roundprofile);

// Fills f[k] and level[k] for every band, outermost first, and returns the
// number of bands (1..16). The profile is the global `round`.
int levelramp(int outline, int centre, float f[kMaxBands], std::int16_t level[kMaxBands]);

// Outline and centre level from the finishing button: the centre takes
// the finishing button's level.
void ramplevels(int foreground, int background, int leftbutton, int& outline, int& centre);

}  // namespace tessaro
