// Driving the modal painting tools from a test: a fake host backend that
// plays scripted pointer and key events, and a fixture with an open
// device, the drawing-area viewport and a known picture.
//
// An event is delivered only after the program has polled several times in
// a row without drawing, i.e. once it really spins on its input, the way a
// person's next movement comes long after the program caught up. A step
// carries a whole pointer state (position and buttons), so "moved while
// pressing" is one step.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/primitives.h"
#include "geometry/geometry.h"
#include "host/host.h"
#include "host/mouse_driver.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "support/device.h"
#include "support/screen_assert.h"
#include "support/scripted_test.h"
#include "tools/input.h"
#include "tools/tools.h"
#include "workspace/globals.h"
#include "workspace/palette.h"

using namespace tessaro;

namespace tooltest {

using Screen = support::Pixels;

using support::snapshot;

// Screen pixel at drawing-area coordinates.
inline int area_pixel(const Screen& s, int x, int y) {
  return s[static_cast<std::size_t>(y + tessaro::kAreaTop) * geometry::kScreenWidth + x + tessaro::kAreaLeft];
}

// The drawing areas of two screens hold the same picture (the status
// line around it changes while a tool runs).
inline bool same_area(const Screen& a, const Screen& b) {
  for (int y = tessaro::kAreaTop; y <= tessaro::kAreaBottom; ++y)
    for (int x = tessaro::kAreaLeft; x <= tessaro::kAreaRight; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * geometry::kScreenWidth + x;
      if (a[i] != b[i]) return false;
    }
  return true;
}

// Puts a saved screen back (full-screen viewport afterwards).
inline void restore(const Screen& s) {
  resetviewport();
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x)
      putpixel(x, y, s[static_cast<std::size_t>(y) * geometry::kScreenWidth + x]);
}

// The screen that `draw` gives on the start picture (the drawing area in
// level 7, drawing-area viewport); the current screen is kept.
template <typename DrawFn>
Screen reference(DrawFn draw) {
  const Screen saved = snapshot();
  resetviewport();
  setfillstyle(SOLID_FILL, tessaro::color[7]);
  bar(tessaro::kAreaLeft, tessaro::kAreaTop, tessaro::kAreaRight, tessaro::kAreaBottom);
  tessaro::setdrawingviewport();
  draw();
  const Screen result = snapshot();
  restore(saved);
  tessaro::setdrawingviewport();
  return result;
}

inline constexpr int kLeft = 1;
inline constexpr int kRight = 2;

// Consecutive waiting polls before the next event is delivered.
inline constexpr int kSettle = 12;

// The scripted base with the tools' start options, the drawing area in
// level 7 and its viewport. The tools work in drawing-area coordinates,
// and so do this fixture's pointer steps (they hide the base's, which
// take screen coordinates; `driver` still takes screen coordinates).
class ToolTest : public support::ScriptedTest {
 protected:
  ToolTest() : ScriptedTest(kSettle, 100000, support::Fonts::kNone) {}

  void SetUp() override {
    ScriptedTest::SetUp();
    tessaro::inittoolsettings();
    tessaro::round = 1;
    setcolor(15);  // the status line leaves it so for the XOR ellipse
    fill_area(tessaro::color[7]);
    tessaro::setdrawingviewport();
  }

  static void fill_area(int index) {
    resetviewport();
    setfillstyle(SOLID_FILL, index);
    bar(tessaro::kAreaLeft, tessaro::kAreaTop, tessaro::kAreaRight, tessaro::kAreaBottom);
  }

  // Pointer state when the tool starts, in drawing-area coordinates.
  static void start_at(int x, int y, int buttons) {
    ScriptedTest::start_at(x + tessaro::kAreaLeft, y + tessaro::kAreaTop, buttons);
  }
  // Queues a pointer state, in drawing-area coordinates, written straight
  // into the mouse globals.
  void pointer(int x, int y, int buttons) {
    ScriptedTest::pointer(x + tessaro::kAreaLeft, y + tessaro::kAreaTop, buttons);
  }
  // Press and release where the pointer stands.
  void click(int x, int y, int button) {
    pointer(x, y, button);
    pointer(x, y, 0);
  }
};

// A parallelogram placed with the parallelogram input: drag P0 to P1 with
// `drag` held, release, move to P2, finish with `finish`.
struct Quad {
  int x0, y0, x1, y1, x2, y2;
};

}  // namespace tooltest
