// The two views of a picture seen in depth, made from the picture and its
// depth map (depth-image-based rendering): every pixel shifted by its
// parallax, from the viewing geometry of the stereogram engine, nearer
// pixels covering farther ones, and the holes that open behind near edges
// filled from the far side of the hole, so that a near edge is never
// smeared across the ground it uncovered.
#pragma once

#include <cstdint>
#include <vector>

#include "stereo/free_generator.h"

namespace stereo {

struct ViewParams {
  double far_separation = 0, near_separation = 0;  // as the stereogram's
  int threads = 1;
};

// Parallax in pixels between the two views at depth code `code` (0 far ..
// 65535 near): 0 on the far plane, far - near separation on the nearest,
// on the engine's viewing model between.
double parallax_at(const ViewParams& p, std::uint16_t code);

struct SynthesisedView {
  RgbImage image;
  long long holes = 0;  // pixels filled from the far side
};

// The view from `eye` (-1 the left eye, +1 the right, between them
// anything): pixel x of the picture lands at x - eye * parallax / 2, so a
// near pixel sits further right in the left view than in the right.
// `depth` holds picture.width * picture.height codes.
SynthesisedView synthesise_view(const RgbImage& picture, const std::vector<std::uint16_t>& depth,
                                const ViewParams& params, double eye);

// The red/cyan anaglyph of two views by Dubois's least-squares matrices,
// in linear light: colours kept as far as red/cyan glasses allow.
RgbImage dubois_anaglyph(const RgbImage& left, const RgbImage& right);

}  // namespace stereo
