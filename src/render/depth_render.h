// The software depth renderer: a model's triangles into a 16-bit depth map
// (65535 nearest, 0 the far plane and the ground) on every core. Coverage
// is exact, with one fill rule for every triangle (a pixel centre on an
// edge belongs to the triangle on its right or below), so triangles
// sharing an edge leave no crack and cover no pixel twice; depth is
// interpolated at each pixel centre (perspective-correct with a field of
// view) and the nearest surface kept.
#pragma once

#include <cstdint>
#include <vector>

#include "base/huge_pages.h"
#include "base/result.h"
#include "models/mesh.h"
#include "render/view.h"

namespace render {

struct DepthImage {
  int width = 0, height = 0;
  base::HugeArray<std::uint16_t> depth;  // row-major
  const std::uint16_t* row(int y) const { return depth.get() + static_cast<std::size_t>(y) * width; }
};

// The most samples rendered at once (the picture times oversample squared);
// above it the oversampling is lowered.
inline constexpr long long kMaxSamples = 64LL << 20;

struct RenderStats {
  double bounds_seconds = 0, raster_seconds = 0;
};

// Renders `mesh` at width x height, each pixel from oversample x
// oversample samples (averaged), on `threads` threads. Fails with one line
// for an empty model, coordinates that are not finite, or a model that
// covers nothing from this view (flat, or a line, seen edge-on).
base::Result<DepthImage> render_depth(const models::Mesh& mesh, const View& view, int width, int height,
                                      int oversample, int threads, RenderStats* stats = nullptr);

}  // namespace render
