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
#include <deque>
#include <stdexcept>
#include <vector>

#include "host/host.h"
#include "host/mouse_driver.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "screen/primitives.h"
#include "tools/input.h"
#include "tools/tools.h"
#include "workspace/globals.h"
#include "workspace/palette.h"

namespace tooltest {

using Screen = std::vector<std::uint8_t>;

inline Screen snapshot() {
  const std::uint8_t* p = screen::pixels();
  return Screen(p, p + screen::kWidth * screen::kHeight);
}

// Screen pixel at drawing-area coordinates.
inline int area_pixel(const Screen& s, int x, int y) {
  return s[static_cast<std::size_t>(y + tessaro::kAreaTop) * screen::kWidth + x + tessaro::kAreaLeft];
}

// The drawing areas of two screens hold the same picture (the status
// line around it changes while a tool runs).
inline bool same_area(const Screen& a, const Screen& b) {
  for (int y = tessaro::kAreaTop; y <= tessaro::kAreaBottom; ++y)
    for (int x = tessaro::kAreaLeft; x <= tessaro::kAreaRight; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * screen::kWidth + x;
      if (a[i] != b[i]) return false;
    }
  return true;
}

// Puts a saved screen back (full-screen viewport afterwards).
inline void restore(const Screen& s) {
  resetviewport();
  for (int y = 0; y < screen::kHeight; ++y)
    for (int x = 0; x < screen::kWidth; ++x)
      putpixel(x, y, s[static_cast<std::size_t>(y) * screen::kWidth + x]);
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

struct Event {
  // kDriver goes through the mouse driver (limits apply; needs the
  // program's handler installed), kPointer writes the globals directly.
  enum Kind { kPointer, kDriver, kKey, kShot } kind;
  int x = 0, y = 0, buttons = 0;  // kPointer: screen position and buttons
  int key = 0;                    // kKey: one key code
};

class ScriptedBackend : public host::Backend {
 public:
  // Consecutive waiting polls before the next event is delivered.
  static constexpr int kSettle = 12;

  void poll(bool waiting) override {
    if (!waiting) {
      still = 0;
      return;
    }
    if (++still < kSettle) return;
    still = 0;
    if (events.empty()) {
      if (++starved > 100000) throw std::runtime_error("the tool still waits for input after the last event");
      return;
    }
    const Event e = events.front();
    events.pop_front();
    switch (e.kind) {
      case Event::kPointer:
        M_xpos.store(e.x);
        M_ypos.store(e.y);
        M_buttonstatus.store(e.buttons);
        break;
      case Event::kDriver:
        host::mouse_set_buttons(e.buttons);
        host::mouse_move_to(e.x, e.y);
        break;
      case Event::kKey:
        host::push_key(e.key);
        break;
      case Event::kShot:
        shots.push_back(snapshot());
        break;
    }
  }
  void sleep_ms(unsigned) override {}

  std::deque<Event> events;
  std::vector<Screen> shots;
  int still = 0;
  int starved = 0;
};

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerbgidriver(VGA_driver);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    host::clear_keys();
    host::install_backend(&backend);
    tessaro::inittoolsettings();
    tessaro::round = 1;
    setcolor(15);  // the status line leaves it so for the XOR ellipse
    fill_area(tessaro::color[7]);
    tessaro::setdrawingviewport();
  }
  void TearDown() override {
    host::install_backend(nullptr);
    host::clear_keys();
    M_buttonstatus.store(0);
    closegraph();
  }

  static void fill_area(int index) {
    resetviewport();
    setfillstyle(SOLID_FILL, index);
    bar(tessaro::kAreaLeft, tessaro::kAreaTop, tessaro::kAreaRight, tessaro::kAreaBottom);
  }

  // Pointer state when the tool starts, in drawing-area coordinates.
  static void start_at(int x, int y, int buttons) {
    M_xpos.store(x + tessaro::kAreaLeft);
    M_ypos.store(y + tessaro::kAreaTop);
    M_buttonstatus.store(buttons);
  }
  // Queues a pointer state, in drawing-area coordinates.
  void pointer(int x, int y, int buttons) {
    backend.events.push_back({Event::kPointer, x + tessaro::kAreaLeft, y + tessaro::kAreaTop, buttons, 0});
  }
  // Queues a movement through the mouse driver, in screen coordinates.
  void driver(int x, int y, int buttons) { backend.events.push_back({Event::kDriver, x, y, buttons, 0}); }
  // Press and release where the pointer stands.
  void click(int x, int y, int button) {
    pointer(x, y, button);
    pointer(x, y, 0);
  }
  void key(int code) { backend.events.push_back({Event::kKey, 0, 0, 0, code}); }
  void shot() { backend.events.push_back({Event::kShot, 0, 0, 0, 0}); }

  void expect_events_used_up() {
    EXPECT_TRUE(backend.events.empty()) << backend.events.size() << " events not taken";
    EXPECT_FALSE(host::key_waiting()) << "a key was left unread";
  }

  ScriptedBackend backend;
};

// A parallelogram placed with the parallelogram input: drag P0 to P1 with
// `drag` held, release, move to P2, finish with `finish`.
struct Quad {
  int x0, y0, x1, y1, x2, y2;
};

}  // namespace tooltest
