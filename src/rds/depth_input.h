// Reading a depth map file (Targa, PNG or Netpbm) into the drawing area,
// the way LOAD IMAGE reads it without a box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.h"
#include "geometry/geometry.h"

namespace rds {

using AreaLevels = std::int8_t[geometry::kAreaWidth * geometry::kAreaHeight];

// Where the levels go: row y of the area starts at `cells + y * stride`.
struct AreaCells {
  std::int8_t* cells;
  std::ptrdiff_t stride;
};

// The picture's size, when the read took it from the header on its way
// (0 x 0 when it did not say).
struct DepthMapSize {
  long width = 0;
  long height = 0;
};

// Fills the area with `background`, then paints the picture's levels from
// the top-left corner, one pixel per cell (the rest is cut off). An Error
// when the file cannot be read or is no image we take.
base::Result<DepthMapSize> read_depth_map(const std::string& path, int background, const AreaCells& area);

}  // namespace rds
