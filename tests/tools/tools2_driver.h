// Driving the modal tools of the text, grab and option tests: a fake host
// backend that plays a list of input steps, one step each time the program
// polls while it waits, and a fixture with an open device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "screen/primitives.h"
#include "tools/input.h"
#include "tools/tools.h"
#include "workspace/globals.h"
#include "workspace/window.h"

namespace tools2 {

using Screen = std::vector<std::uint8_t>;

inline Screen snapshot() {
  const std::uint8_t* p = screen::pixels();
  return Screen(p, p + screen::kWidth * screen::kHeight);
}
inline std::uint8_t at(const Screen& s, int x, int y) {
  return s[static_cast<std::size_t>(y) * screen::kWidth + x];
}

// "" when the screens are equal, else where they first differ.
inline std::string first_difference(const Screen& got, const Screen& want) {
  for (int y = 0; y < screen::kHeight; ++y)
    for (int x = 0; x < screen::kWidth; ++x)
      if (at(got, x, y) != at(want, x, y))
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(at(got, x, y)) +
               " instead of " + std::to_string(at(want, x, y));
  return "";
}

// "" when the byte strings are equal, else their sizes and first difference.
inline std::string bytes_difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return std::to_string(got.size()) + " bytes instead of " + std::to_string(want.size()) +
         ", first difference at " + std::to_string(i);
}

struct Step {
  enum Kind { kMove, kButtons, kKey, kExtended, kIdle, kShot } kind;
  int a = 0, b = 0;
};

// Plays the steps. A step is taken only after several waiting polls in a
// row, once the program really spins on its input (as a person's next
// movement comes long after the program caught up). When the steps are
// used up and the program still waits, the run is broken off with an
// exception instead of hanging the test.
class ScriptBackend : public host::Backend {
 public:
  static constexpr int kSettle = 12;

  void poll(bool waiting) override {
    if (!waiting) {
      still = 0;
      return;
    }
    if (++still < kSettle) return;
    still = 0;
    if (steps.empty()) {
      if (++idle_polls > 200000) {
        idle_polls = 0;
        throw std::runtime_error("the tool still waits for input after the last step");
      }
      return;
    }
    const Step s = steps.front();
    steps.pop_front();
    switch (s.kind) {
      case Step::kMove:
        M_xpos.store(s.a);
        M_ypos.store(s.b);
        break;
      case Step::kButtons:
        M_buttonstatus.store(s.a);
        break;
      case Step::kKey:
        host::push_key(s.a);
        break;
      case Step::kExtended:
        host::push_extended_key(s.a);
        break;
      case Step::kIdle:
        break;
      case Step::kShot:
        shots.push_back(snapshot());
        break;
    }
  }
  void sleep_ms(unsigned) override {}

  std::deque<Step> steps;
  std::vector<Screen> shots;  // screens taken by kShot steps
  int idle_polls = 0;
  int still = 0;
};

// The fixture: device open, drawing-area viewport, start options, the
// pointer on a given screen point with given buttons.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerbgidriver(VGA_driver);
    for (int f = 1; f <= 10; ++f) registerfarbgifont(builtin_font(f));
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    host::clear_keys();
    host::install_backend(&backend);
    tessaro::inittoolsettings();
    M_buttonstatus.store(0);
    // The pop-up window keeps what it covers here.
    window_block.assign(tessaro::bitmapsize(), 0);
    tessaro::bitmap = window_block.data();
  }
  void TearDown() override {
    host::install_backend(nullptr);
    host::clear_keys();
    M_buttonstatus.store(0);
    tessaro::bitmap = nullptr;
    closegraph();
  }

  // Where the pointer is and which buttons are down when the tool starts.
  void start_at(int x, int y, int buttons) {
    M_xpos.store(x);
    M_ypos.store(y);
    M_buttonstatus.store(buttons);
  }

  ScriptBackend& move(int x, int y) { return add({Step::kMove, x, y}); }
  ScriptBackend& buttons(int b) { return add({Step::kButtons, b}); }
  ScriptBackend& key(int code) { return add({Step::kKey, code}); }
  ScriptBackend& extended(int scan) { return add({Step::kExtended, scan}); }
  ScriptBackend& idle() { return add({Step::kIdle}); }
  ScriptBackend& shot() { return add({Step::kShot}); }
  void type(const std::string& text) {
    for (char c : text) key(static_cast<unsigned char>(c));
  }
  ScriptBackend& add(Step s) {
    backend.steps.push_back(s);
    return backend;
  }

  // Every step must have been taken by the tool, and no key left over.
  void expect_script_used_up() {
    EXPECT_TRUE(backend.steps.empty()) << backend.steps.size() << " steps not taken";
    EXPECT_FALSE(host::key_waiting()) << "a key was left unread";
  }

  ScriptBackend backend;
  std::vector<unsigned char> window_block;
};

// Fills the drawing area (screen coordinates) with a pattern that uses
// every palette index, so copies and moves of it are easy to tell apart.
inline void paint_pattern() {
  resetviewport();
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x) putpixel(x, y, (x * 7 + y * 3 + (x / 5) * (y / 7)) & 15);
  tessaro::setdrawingviewport();
}

}  // namespace tools2
