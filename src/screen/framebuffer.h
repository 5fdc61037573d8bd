// The device's picture: the palette-index framebuffer, a change counter
// and the colours the palette registers show. The device hands the same
// three to the host as its frame (host/frame.h) at initgraph.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/geometry.h"
#include "host/frame.h"

namespace screen {

// Row-major palette indices 0..15, geometry::kScreenWidth * geometry::kScreenHeight bytes.
const std::uint8_t* pixels();

// Increases on every change of a pixel or of a palette register.
std::uint64_t generation();

using Rgb8 = host::Rgb8;
// The colour each palette index shows now (6-bit registers widened to 8 bits).
std::array<Rgb8, 16> visible_colors();

}  // namespace screen
