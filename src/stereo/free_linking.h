// The linking of one row at sample resolution.
#pragma once

#include <cstdint>

#include "stereo/free_random.h"

namespace stereo::detail {

// Separations are in 1/256 samples and even (free_resample.h).
//
// Symmetric linking (Thimbleby, Inglis and Witten 1994): the scene point at
// sample i, with separation sep[i], asks samples l = i - s/2 and l + s
// (s = sep[i] rounded, s/2 rounded down) to have one colour. On return
// same[i] == i for a free sample, else same[i] > i is a sample of the same
// colour. With remove_hidden, a point that one eye cannot see links
// nothing: a point is hidden from the left eye when a point left of it
// projects further right for that eye (its ray to the eye is blocked),
// tested exactly in one sweep per eye instead of by walking the ray.
// Cross-eyed viewing sees nearer points at larger separations, so the
// eyes' projections swap. When anchor is given, anchor[i] is the sample
// whose colour point i's link decides (l), or -1 for no link. Returns the
// number of links made. `visible` is scratch of n bytes.
int link_symmetric(const std::int32_t* sep, int n, bool cross_eyed, bool remove_hidden, int* same,
                   std::uint8_t* visible, int* anchor = nullptr);

// Tessaro's left-to-right copying: samples 0..strip-1 are fresh, each later
// sample i copies sample i - s (s = sep[i] rounded) while those sources
// move right; where they would step back (a step away from the viewer) it
// copies a random sample of the strip instead. source[i] is -1 for a fresh
// sample. When anchor is given, anchor[i] is i for a copy that shows the
// depth at i, else -1.
void link_left(const std::int32_t* sep, int n, int strip, RowRandom& random, int* source,
               int* anchor = nullptr);

}  // namespace stereo::detail
