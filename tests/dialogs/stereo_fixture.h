// The OKAY tests' fixture: the scripted base with the workspace drawn, a
// swap file, the image buffer and the stereogram settings at their start,
// one step per waiting read.
#pragma once

#include "host/host.h"
#include "screen/framebuffer.h"
#include "support/screen_assert.h"
#include "support/scripted_test.h"

namespace stereotest {

class Screen : public support::ScriptedTest {
 protected:
  Screen() : ScriptedTest(1) {}
  void SetUp() override;
  void TearDown() override;

  // A depth map of stripes and a block in the drawing area.
  static void paint_depth_map();
  // Swap file length in bytes.
  long swap_size() const;
};

}  // namespace stereotest
