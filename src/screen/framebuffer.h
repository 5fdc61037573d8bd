// What the host layer sees of the device: the palette-index framebuffer,
// a change counter and the colours the palette registers show.
#pragma once

#include <array>
#include <cstdint>

namespace screen {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

// Row-major palette indices 0..15, kWidth * kHeight bytes.
const std::uint8_t* pixels();

// Increases on every change of a pixel or of a palette register, so the
// host can tell "the program drew something" from "the program waits".
std::uint64_t generation();

struct Rgb8 {
  std::uint8_t r, g, b;
};
// The colour each palette index shows now (6-bit registers widened to 8 bits).
std::array<Rgb8, 16> visible_colors();

}  // namespace screen
