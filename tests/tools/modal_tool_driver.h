// Driving the modal tools of the text, grab and option tests: scripted
// input steps, taken while the program waits, and a fixture with an open
// device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "draw/primitives.h"
#include "host/host.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "support/device.h"
#include "support/screen_assert.h"
#include "support/step_backend.h"
#include "tools/input.h"
#include "tools/tools.h"
#include "workspace/globals.h"
#include "workspace/window.h"

using namespace tessaro;

namespace modal_tools {

using Screen = support::Pixels;

using support::snapshot;
inline std::uint8_t at(const Screen& s, int x, int y) {
  return support::pixel(s, x, y);
}

// "" when the byte strings are equal, else their sizes and first difference.
inline std::string bytes_difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return std::to_string(got.size()) + " bytes instead of " + std::to_string(want.size()) +
         ", first difference at " + std::to_string(i);
}

// A step is taken only after several waiting polls in a row, once the
// program really spins on its input.
inline constexpr int kSettle = 12;

// The fixture: device open, drawing-area viewport, start options, the
// pointer on a given screen point with given buttons.
class ModalToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(support::open_device());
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

  void move(int x, int y) {
    backend.add([x, y] {
      M_xpos.store(x);
      M_ypos.store(y);
    });
  }
  void buttons(int b) {
    backend.add([b] { M_buttonstatus.store(b); });
  }
  void key(int code) {
    backend.add([code] { host::push_key(code); });
  }
  void extended(int scan) {
    backend.add([scan] { host::push_extended_key(scan); });
  }
  void idle() {
    backend.add([] {});
  }
  void shot() { backend.add_shot(); }
  void type(const std::string& text) {
    for (char c : text) key(static_cast<unsigned char>(c));
  }

  // Every step must have been taken by the tool, and no key left over.
  void expect_script_used_up() {
    EXPECT_TRUE(backend.steps.empty()) << backend.steps.size() << " steps not taken";
    EXPECT_FALSE(host::key_waiting()) << "a key was left unread";
  }

  // When the steps are used up and the tool still waits, the run is broken
  // off instead of hanging the test.
  support::StepBackend backend{kSettle, 200000};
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

}  // namespace modal_tools
