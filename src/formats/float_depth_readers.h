// The readers behind read_float_depth.
#pragma once

#include "formats/float_depth.h"

namespace formats {

base::Result<FloatDepth> read_exr(const std::uint8_t* data, std::size_t size);
base::Result<FloatDepth> read_pfm(const std::uint8_t* data, std::size_t size);

// Whether a picture of this size may be held (the one limit of every reader).
base::Result<> float_picture_allowed(long long width, long long height);

}  // namespace formats
