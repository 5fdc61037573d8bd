// The depth-map file: the drawing area as 572 x 465 grey bytes, level x 16.
#pragma once

#include <cstdint>

#include "formats/targa_header.h"
#include "geometry/geometry.h"

namespace formats {

inline constexpr long kDepthMapPixels = static_cast<long>(geometry::kAreaWidth) * geometry::kAreaHeight;

// `levels` holds kDepthMapPixels levels 0..15, row after row from the top;
// `out` receives kDepthMapFileSize bytes, header included.
void encode_depth_map(const std::int8_t* levels, std::uint8_t* out);

}  // namespace formats
