// A fixture for the workspace tests: the graphics device open on a black
// screen, the mouse handler installed, and scripted input that the host
// delivers one step at a time whenever the program waits for input.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "host/host.h"
#include "host/mouse_driver.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"

namespace wstest {

// Thrown when the code under test waits for more input than the test gave.
struct InputExhausted : std::runtime_error {
  InputExhausted() : std::runtime_error("the code waited for more input than the test scripted") {}
};

class ScriptedInput : public host::Backend {
 public:
  void poll(bool waiting) override {
    if (!waiting) return;
    if (next_ < steps_.size()) {
      steps_[next_++]();
      return;
    }
    // Reads of the mouse globals poll too, so a few idle polls are normal;
    // a long run of them means a loop that waits for input never given.
    if (++idle_ > 100000) throw InputExhausted();
  }
  void sleep_ms(unsigned) override {}

  void add(std::function<void()> step) {
    steps_.push_back(std::move(step));
    idle_ = 0;
  }
  bool used_up() const { return next_ == steps_.size(); }
  std::size_t taken() const { return next_; }
  void clear() {
    steps_.clear();
    next_ = 0;
    idle_ = 0;
  }

 private:
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
  long idle_ = 0;
};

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

  static std::uint8_t px(int x, int y) { return screen::pixels()[y * screen::kWidth + x]; }
  static std::vector<std::uint8_t> snapshot();
  // Pixels of the rectangle that differ from colour c.
  static int count_not(int x1, int y1, int x2, int y2, int c);
  static int count_of(int x1, int y1, int x2, int y2, int c);

  ScriptedInput input_;
};

}  // namespace wstest
