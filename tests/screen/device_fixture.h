// A freshly opened device for each test, and small helpers to read it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/geometry.h"
#include "screen/device_state.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "support/device.h"
#include "support/screen_assert.h"

class DeviceTest : public ::testing::Test {
 protected:
  // The stroked fonts stay unregistered: the text tests register them.
  void SetUp() override { ASSERT_TRUE(support::open_device(support::Fonts::kNone)); }
  void TearDown() override { closegraph(); }

  // The whole screen, row-major palette indices.
  static std::vector<std::uint8_t> snapshot() { return support::snapshot(); }
  // The absolute pixel, ignoring the viewport.
  static int at(int x, int y) { return support::pixel(x, y); }
  // Number of pixels (absolute) of the given colour.
  static int count(int color) {
    int n = 0;
    for (int i = 0; i < geometry::kScreenWidth * geometry::kScreenHeight; ++i)
      n += screen::pixels()[i] == color;
    return n;
  }
  static int nonzero() { return geometry::kScreenWidth * geometry::kScreenHeight - count(0); }
  // The viewport is the whole screen with clipping on.
  static void expect_full_screen_viewport() {
    viewporttype vp{};
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 0);
    EXPECT_EQ(vp.top, 0);
    EXPECT_EQ(vp.right, 639);
    EXPECT_EQ(vp.bottom, 479);
    EXPECT_EQ(vp.clip, 1);
  }
  // Fills the whole screen with a pattern that no figure reproduces by chance.
  static void noise() {
    for (int y = 0; y < geometry::kScreenHeight; ++y)
      for (int x = 0; x < geometry::kScreenWidth; ++x) putpixel(x, y, (x * 7 + y * 13 + (x * y) % 5) & 15);
  }
};
