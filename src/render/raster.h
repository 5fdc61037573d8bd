// Exact triangle coverage on a sample grid: vertices snapped to 1/256 of
// a sample, integer edge functions, sample centres at i + 1/2. A centre
// exactly on an edge belongs to the triangle only when that edge is a left
// or a top one, so of two triangles sharing an edge exactly one has it:
// no cracks, no sample twice.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

namespace render {

inline constexpr int kSubBits = 8;
inline constexpr std::int64_t kSubOne = std::int64_t{1} << kSubBits;

// A vertex on the grid in 1/256 samples, with the attribute interpolated
// linearly across the triangle.
struct GridVertex {
  std::int64_t x, y;
  double attr;
};

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Calls plot(i, j, attr) for every covered sample of a width x height grid.
template <class Plot>
void raster_triangle(GridVertex v0, GridVertex v1, GridVertex v2, int width, int height, const Plot& plot) {
  constexpr std::int64_t kHalf = kSubOne / 2;
  std::int64_t area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
  if (area == 0) return;
  if (area < 0) {
    std::swap(v1, v2);
    area = -area;
  }
  const GridVertex v[3] = {v0, v1, v2};
  const std::int64_t min_x = std::min({v0.x, v1.x, v2.x}), max_x = std::max({v0.x, v1.x, v2.x});
  const std::int64_t min_y = std::min({v0.y, v1.y, v2.y}), max_y = std::max({v0.y, v1.y, v2.y});
  const std::int64_t i0 = std::max<std::int64_t>(0, floor_div(min_x - kHalf + kSubOne - 1, kSubOne));
  const std::int64_t i1 = std::min<std::int64_t>(width - 1, floor_div(max_x - kHalf, kSubOne));
  const std::int64_t j0 = std::max<std::int64_t>(0, floor_div(min_y - kHalf + kSubOne - 1, kSubOne));
  const std::int64_t j1 = std::min<std::int64_t>(height - 1, floor_div(max_y - kHalf, kSubOne));
  if (i0 > i1 || j0 > j1) return;
  // Edge k runs from vertex k+1 to k+2, opposite vertex k; it is area at
  // vertex k and 0 on the edge, so edge k over area is vertex k's weight.
  std::int64_t e_row[3], step_x[3], step_y[3];
  double a_row = 0, a_x = 0, a_y = 0;
  const std::int64_t px = i0 * kSubOne + kHalf, py = j0 * kSubOne + kHalf;
  for (int k = 0; k < 3; ++k) {
    const GridVertex& a = v[(k + 1) % 3];
    const GridVertex& b = v[(k + 2) % 3];
    const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
    const bool top_left = dy < 0 || (dy == 0 && dx > 0);
    const std::int64_t e = dx * (py - a.y) - dy * (px - a.x);
    e_row[k] = e - (top_left ? 0 : 1);
    step_x[k] = -dy * kSubOne;
    step_y[k] = dx * kSubOne;
    const double w = v[k].attr / static_cast<double>(area);
    a_row += w * static_cast<double>(e);
    a_x += w * static_cast<double>(step_x[k]);
    a_y += w * static_cast<double>(step_y[k]);
  }
  for (std::int64_t j = j0; j <= j1; ++j) {
    std::int64_t e0 = e_row[0], e1 = e_row[1], e2 = e_row[2];
    double attr = a_row;
    for (std::int64_t i = i0; i <= i1; ++i) {
      if ((e0 | e1 | e2) >= 0) plot(static_cast<int>(i), static_cast<int>(j), attr);
      e0 += step_x[0], e1 += step_x[1], e2 += step_x[2];
      attr += a_x;
    }
    for (int k = 0; k < 3; ++k) e_row[k] += step_y[k];
    a_row += a_y;
  }
}

}  // namespace render
