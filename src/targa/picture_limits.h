// The largest pictures Tessaro reads, for every reader and every command.
#pragma once

#include <cstdint>

namespace tessaro {

// A side of 65535 pixels: all that a Targa header can hold, and the limit
// set for PNG files too. Larger pictures are refused before any decoding.
inline constexpr std::uint32_t kMaxPictureSide = 65535;
// A whole picture read into memory (one byte a pixel or more) may have at
// most 2^28 pixels (16384 x 16384): readers that keep only the rows they
// use are not bound by it.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 28;

}  // namespace tessaro
