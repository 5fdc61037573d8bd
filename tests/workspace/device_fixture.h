// A fixture for the workspace tests: the graphics device open on a black
// screen, the mouse handler installed, and scripted input that the host
// delivers one step at a time whenever the program waits for input.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/host.h"
#include "host/mouse_driver.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "support/device.h"
#include "support/screen_assert.h"
#include "support/step_backend.h"

namespace wstest {

class Device : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Script steps.
  void move(int x, int y) {
    input_.add([x, y] { host::mouse_move_to(x, y); });
  }
  void buttons(int b) {
    input_.add([b] { host::mouse_set_buttons(b); });
  }
  void key(int ascii) {
    input_.add([ascii] { host::push_key(ascii); });
  }
  // Reads that change nothing: every read of a mouse global polls, so a
  // press must outlast the reads before the code reaches its loop.
  void idle(int reads) {
    for (int i = 0; i < reads; ++i) input_.add([] {});
  }
  // Immediate input, before the code under test runs.
  static void pointer_at(int x, int y, int b);

  static std::uint8_t px(int x, int y) { return support::pixel(x, y); }
  static std::vector<std::uint8_t> snapshot() { return support::snapshot(); }
  // Pixels of the rectangle that differ from colour c.
  static int count_not(int x1, int y1, int x2, int y2, int c);
  static int count_of(int x1, int y1, int x2, int y2, int c);

  // One step per waiting poll: reads of the mouse globals poll too, so a
  // long run of idle polls means a loop that waits for input never given.
  support::StepBackend input_{1, 100000};
};

}  // namespace wstest
