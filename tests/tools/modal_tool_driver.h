// Driving the modal tools of the text, grab and option tests: the
// scripted base with the tools' start options.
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
#include "support/scripted_test.h"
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

// The fixture: the scripted base with the tools' start options and a
// buffer for what the pop-up window covers; the pointer steps write the
// mouse globals.
class ModalToolTest : public support::ScriptedTest {
 protected:
  ModalToolTest() : ScriptedTest(kSettle, 200000) {}

  void SetUp() override {
    ScriptedTest::SetUp();
    tessaro::inittoolsettings();
    // The pop-up window keeps what it covers here.
    window_block.assign(tessaro::bitmapsize(), 0);
    tessaro::bitmap = window_block.data();
  }
  void TearDown() override {
    ScriptedTest::TearDown();
    tessaro::bitmap = nullptr;
  }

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
