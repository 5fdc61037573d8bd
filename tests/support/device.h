// The graphics device opened the way the program opens it, and its screen
// read back as palette indices.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/geometry.h"
#include "screen/framebuffer.h"

namespace support {

// Which fonts open_device registers besides the driver.
enum class Fonts { kNone, kStroked };

// Registers the VGA driver (and the ten stroked fonts), opens the device in
// VGA high resolution and reads back the result, so a fixture can write
// ASSERT_TRUE(support::open_device()).
::testing::AssertionResult open_device(Fonts fonts = Fonts::kStroked);

// The whole screen, row-major palette indices.
using Pixels = std::vector<std::uint8_t>;
Pixels snapshot();

// A pixel of a saved screen, and of the screen as it is now (absolute
// coordinates, whatever the viewport).
inline std::uint8_t pixel(const Pixels& s, int x, int y) {
  return s[static_cast<std::size_t>(y) * geometry::kScreenWidth + x];
}
inline std::uint8_t pixel(int x, int y) {
  return screen::pixels()[static_cast<std::size_t>(y) * geometry::kScreenWidth + x];
}

}  // namespace support
