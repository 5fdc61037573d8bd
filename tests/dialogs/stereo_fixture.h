// The graphics device open with the workspace drawn, a swap file and the
// image buffer, and keys that the host hands over one per waiting read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "host/host.h"
#include "screen/framebuffer.h"
#include "support/device.h"
#include "support/screen_assert.h"
#include "support/step_backend.h"

namespace stereotest {

class Screen : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One step: all these codes arrive together.
  void keys(std::vector<int> codes) {
    input_.add([codes] {
      for (int c : codes) host::push_key(c);
    });
  }
  // One step that runs f (to look at the screen while the code waits).
  void then(std::function<void()> f) { input_.add(std::move(f)); }
  bool keys_used_up() const { return input_.used_up(); }

  static std::uint8_t px(int x, int y) { return support::pixel(x, y); }
  static std::vector<std::uint8_t> snapshot() { return support::snapshot(); }
  // A depth map of stripes and a block in the drawing area.
  static void paint_depth_map();
  // Swap file length in bytes.
  long swap_size() const;

  // One step per waiting read.
  support::StepBackend input_{1, 100000};
};

}  // namespace stereotest
