// What the host sees of the picture: the device installs a frame when it
// opens graphics mode, and the backends, the mouse driver's presenter and
// the screen shots read it through these calls. The host never includes
// the device.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/geometry.h"

namespace host {

struct Rgb8 {
  std::uint8_t r, g, b;
};
using FrameColors = std::array<Rgb8, geometry::kColors>;

struct Frame {
  // Row-major palette indices 0..15, geometry::kScreenWidth * geometry::kScreenHeight bytes.
  const std::uint8_t* (*pixels)();
  // Increases on every change of a pixel or of a palette register, so the
  // host can tell "the program drew something" from "the program waits".
  std::uint64_t (*generation)();
  // The colour each palette index shows now.
  FrameColors (*colors)();
};

// The device calls this at initgraph; the frame stays installed after
// closegraph (the last picture can still be shot). nullptr uninstalls.
void install_frame(const Frame* frame);

// With no frame installed: an all-black picture, generation 0.
const std::uint8_t* frame_pixels();
std::uint64_t frame_generation();
FrameColors frame_colors();

}  // namespace host
