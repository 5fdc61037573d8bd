// The graphics device open with the workspace drawn, a swap file and the
// image buffer, and keys that the host hands over one per waiting read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "host/host.h"
#include "screen/framebuffer.h"

namespace stereotest {

// Thrown when the code under test waits for more keys than the test gave.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("the code waited for more keys than the test gave") {}
};

class FedKeys : public host::Backend {
 public:
  void poll(bool waiting) override;
  void sleep_ms(unsigned) override {}
  // One step per waiting read.
  std::vector<std::function<void()>> steps;
  std::size_t next = 0;
  long idle = 0;
};

class Screen : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One step: all these codes arrive together.
  void keys(std::vector<int> codes) {
    input_.steps.push_back([codes] {
      for (int c : codes) host::push_key(c);
    });
  }
  // One step that runs f (to look at the screen while the code waits).
  void then(std::function<void()> f) { input_.steps.push_back(std::move(f)); }
  bool keys_used_up() const { return input_.next == input_.steps.size(); }

  static std::uint8_t px(int x, int y) { return screen::pixels()[y * screen::kWidth + x]; }
  static std::vector<std::uint8_t> snapshot();
  // A depth map of stripes and a block in the drawing area.
  static void paint_depth_map();
  // Swap file length in bytes.
  long swap_size() const;

  FedKeys input_;
};

}  // namespace stereotest
