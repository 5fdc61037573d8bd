// What a PNG file's size says about the picture it can hold. Deflate
// expands at most about 1030 times (258 bytes from a 2-bit code), so a
// small file that claims a huge picture is refused before anything is
// allocated for it.
#pragma once

#include <cstdint>
#include <string>

namespace formats {

// The most deflate can expand, with slack.
inline constexpr long long kMaxInflateRatio = 1100;

// What the readers say of a file too small for the picture it claims.
inline std::string png_cannot_hold(long long file_size, std::uint32_t width, std::uint32_t height) {
  return "damaged or truncated PNG file: " + std::to_string(file_size) + " bytes cannot hold a " +
         std::to_string(width) + " x " + std::to_string(height) + " picture";
}

}  // namespace formats
