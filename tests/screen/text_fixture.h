// A freshly opened device with the ten stroked fonts registered, and a
// helper that finds where a drawing put its ink.
#pragma once

#include <algorithm>

#include "geometry/geometry.h"
#include "screen/device_fixture.h"

class TextTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    for (int n = 1; n <= 10; ++n) registerfarbgifont(builtin_font(n));
    graphresult();
  }
  void TearDown() override {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    DeviceTest::TearDown();
  }

  // Bounding box (absolute, inclusive) of every pixel that is not 0.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < left; }
  };
  static Box ink() {
    Box b;
    for (int y = 0; y < geometry::kScreenHeight; ++y)
      for (int x = 0; x < geometry::kScreenWidth; ++x)
        if (at(x, y) != 0) {
          b.left = std::min(b.left, x);
          b.right = std::max(b.right, x);
          b.top = std::min(b.top, y);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
  // Clears the screen to 0 and the viewport to the whole screen.
  static void clear() {
    setviewport(0, 0, geometry::kScreenWidth - 1, geometry::kScreenHeight - 1, 1);
    setfillstyle(SOLID_FILL, 0);
    bar(0, 0, geometry::kScreenWidth - 1, geometry::kScreenHeight - 1);
  }
};
