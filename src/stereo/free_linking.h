// The linking of one row at sample resolution.
#pragma once

#include <cstdint>

#include "stereo/free_random.h"

namespace stereo::detail {

// Separations are in 1/256 samples and even (free_resample.h).
//
// Symmetric linking (Thimbleby, Inglis and Witten 1994), from the centre
// outward: the scene point at sample i, with separation sep[i], asks
// samples l = i - s/2 and l + s (s = sep[i] rounded, s/2 rounded down) to
// have one colour. On return source[i] is the sample whose colour sample i
// copies, or i for a fresh sample: from the centre (link_centre) rightward
// a sample copies one left of it and not left of the centre, leftward one
// right of it. Resolved in that order (the centre to the right end, then
// the centre to the left end), each half's colours depend only on the
// depth between it and the centre (and a separation beyond), so an object
// leaves the other half as it was. With remove_hidden, a point that one
// eye cannot see links nothing: a point is hidden from the left eye when a
// point left of it projects further right (its ray to the eye is blocked),
// tested exactly in one sweep per eye instead of by walking the ray.
// Cross-eyed viewing sees nearer points at larger separations, so the
// eyes' projections swap. When anchor is given, anchor[i] is the left member
// (l) of point i's pair, or -1 for no link. Returns the
// number of links made. `visible` is scratch of n bytes.
int link_symmetric(const std::int32_t* sep, int n, bool cross_eyed, bool remove_hidden, int* source,
                   std::uint8_t* visible, int* anchor = nullptr);

// The first sample right of the centre of a row of n samples.
inline int link_centre(int n) {
  return n / 2;
}

// Tessaro's left-to-right copying: samples 0..strip-1 are fresh, each later
// sample i copies sample i - s (s = sep[i] rounded) while those sources
// move right; where they would step back (a step away from the viewer) it
// copies a random sample of the strip instead. source[i] is -1 for a fresh
// sample. When anchor is given, anchor[i] is i for a copy that shows the
// depth at i, else -1.
void link_left(const std::int32_t* sep, int n, int strip, RowRandom& random, int* source,
               int* anchor = nullptr);

}  // namespace stereo::detail
