// The 8x8 bitmap font of font 0 (DEFAULT).
#pragma once

#include <array>
#include <cstdint>

namespace screen {

// One glyph: eight rows, top first; bit 7 of a row is its leftmost pixel.
using Glyph8x8 = std::array<std::uint8_t, 8>;

inline constexpr int kFont8x8First = 32;
inline constexpr int kFont8x8Last = 126;

// The glyph of a byte; bytes outside 32..126 get a hollow box.
const Glyph8x8& font8x8_glyph(unsigned char code);

}  // namespace screen
