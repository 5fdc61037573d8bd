// The largest pictures Tessaro reads, for every reader and every command.
#pragma once

#include <cstdint>

namespace formats {

// A side of 65535 pixels: all that a Targa header can hold, and the limit
// set for PNG files too. Larger pictures are refused before any decoding.
inline constexpr std::uint32_t kMaxPictureSide = 65535;
// A whole picture held in memory at once (LOAD IMAGE's PNG fallback,
// tessaro-rds's depth maps and patterns, up to 4 bytes a pixel) may have at
// most 64 Mi pixels (67,108,864, e.g. 8192 x 8192): 256 MB at most. Readers
// that keep only the rows they use are not bound by it.
inline constexpr long long kMaxPicturePixels = 64LL << 20;

}  // namespace formats
