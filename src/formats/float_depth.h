// Float depth as 3D programs write it: distances from the camera (smaller
// is nearer) in an OpenEXR file's depth channel or a PFM picture, turned
// into Tessaro's depth codes (65535 nearest .. 0 the far plane).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace formats {

struct FloatDepth {
  int width = 0, height = 0;
  std::vector<float> values;  // row-major from the top
  std::string channel;        // the channel read (EXR), for messages
};

// Distances beyond this are the sky of a render: the far plane.
inline constexpr double kFarDistance = 1e9;

// Whether the first bytes start an OpenEXR or a PFM file.
bool looks_like_float_depth(const std::uint8_t* head, std::size_t n);

// Reads an OpenEXR (scanline or tiled, half, float or uint, any
// compression the library reads) or PFM file. The EXR depth channel is
// Z, else one named *.Z, *.Depth or *depth.Z (the names of Blender's
// layers), else Y, else R; none of them fails with the channels listed.
base::Result<FloatDepth> read_float_depth(const std::uint8_t* data, std::size_t size);
base::Result<FloatDepth> read_float_depth_file(const std::string& path);

// The codes of `depth`: distances from `near` (the near plane) to `far`
// (the far plane) spread over 65535..0, flipped since nearer is smaller;
// unset, the finite minimum and maximum. Infinite, not-a-number and
// huge distances (above kFarDistance) lie on the far plane. Fails when
// no distance is finite.
base::Result<> depth_codes(const FloatDepth& depth, std::optional<double> near, std::optional<double> far,
                           std::uint16_t* out);

}  // namespace formats
