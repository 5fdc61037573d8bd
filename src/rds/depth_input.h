// Reading a depth map file (Targa or PNG) into the levels of the drawing
// area, the way LOAD IMAGE reads it without a box.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/geometry.h"

namespace rds {

inline constexpr int kAreaWidth = geometry::kAreaWidth;    // 572
inline constexpr int kAreaHeight = geometry::kAreaHeight;  // 465
using AreaLevels = std::int8_t[kAreaWidth * kAreaHeight];

// Fills `levels` with `background`, then paints the picture's levels from
// the top-left corner, one pixel per cell (the rest is cut off). False with
// a message in `error` when the file cannot be read or is no image we take.
bool read_depth_map(const std::string& path, int background, AreaLevels levels, std::string& error);

}  // namespace rds
