// Reading a depth map file (Targa or PNG) into the levels of the drawing
// area, the way LOAD IMAGE reads it without a box.
#pragma once

#include <cstdint>
#include <string>

#include "targa/targa.h"

namespace rds {

inline constexpr int kAreaWidth = tessaro::kDepthMapWidth;    // 572
inline constexpr int kAreaHeight = tessaro::kDepthMapHeight;  // 465
using AreaLevels = std::int8_t[kAreaWidth * kAreaHeight];

// Fills `levels` with `background`, then paints the picture's levels from
// the top-left corner, one pixel per cell (the rest is cut off). False with
// a message in `error` when the file cannot be read or is no image we take.
bool read_depth_map(const std::string& path, int background, AreaLevels levels, std::string& error);

// PNG input: grey, grey + alpha, RGB, RGBA, palette; 16-bit samples count
// by their high byte, alpha is ignored. Brightness becomes depth as for
// 24-bit Targa files.
bool read_png_levels(const std::string& path, AreaLevels levels, std::string& error);

}  // namespace rds
