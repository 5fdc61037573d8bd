// The largest pictures Tessaro reads and makes, for every reader and every
// command: each limit is written here and nowhere else.
#pragma once

#include <cstdint>
#include <string>

namespace formats {

// A side of 65535 pixels: all that a Targa header can hold, and the limit
// for PNG and Netpbm files too. Larger pictures are refused from their
// header, before any decoding.
inline constexpr std::uint32_t kMaxPictureSide = 65535;
// A whole picture held in memory at once (LOAD IMAGE's PNG fallback,
// tessaro-rds's depth maps, patterns and textures) may have at most 64 Mi
// pixels (67,108,864, e.g. 8192 x 8192). A depth map of 16-bit codes is
// then 128 MB; a pattern or texture picture takes about 7 bytes a pixel
// while tessaro-rds uses it (the picture read and the engine's copy),
// about 470 MB. Readers that keep only the rows they use are not bound by
// it.
inline constexpr long long kMaxPicturePixels = 64LL << 20;
// The free-size engine's largest side, of the stereograms it makes and of
// the depth maps, patterns and textures it takes (a row of samples is
// held per thread, so this bounds a row's cost).
inline constexpr int kMaxFreeSide = 32768;

// What every reader says of a picture beyond kMaxPictureSide.
inline std::string picture_too_large() {
  return "picture too large: more than " + std::to_string(kMaxPictureSide) + " pixels wide or high";
}

}  // namespace formats
