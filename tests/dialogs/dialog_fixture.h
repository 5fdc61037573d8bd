// The file dialogs' fixture: the scripted base with the workspace
// globals at their start, a picture behind the dialog and a fresh current
// directory, and a look at the message a dialog shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "draw/primitives.h"
#include "host/host.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "support/run.h"
#include "support/screen_assert.h"
#include "support/scripted_test.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

using namespace tessaro;

namespace tgatest {

using Pixels = support::Pixels;
using support::snapshot;

class DialogTest : public support::ScriptedTest {
 protected:
  // A step after 8 waiting polls in a row.
  DialogTest() : ScriptedTest(8, 200000) {}

  void SetUp() override {
    ScriptedTest::SetUp();
    if (tessaro::bitmap == nullptr) tessaro::bitmap = new unsigned char[tessaro::kBitmapSize];
    std::memcpy(tessaro::rgbpal, tessaro::start_rgbpal, sizeof tessaro::rgbpal);
    tessaro::loadinbox = 0;
    M_xpos.store(300);
    M_ypos.store(300);
    tessaro::setupicons();
    tessaro::resetstatus();
    paint_picture();
    enter_temp_dir();
    set_fname("PIC");
  }
  void TearDown() override {
    expect_script_used_up();
    ScriptedTest::TearDown();
  }

  // Stripes of every level with a block over the window's place.
  static void paint_picture() {
    for (int y = 2; y <= 466; ++y)
      for (int x = 66; x <= 637; ++x) putpixel(x, y, tessaro::color[(x / 13 + y / 31) % 16]);
    fillbox(200, 150, 420, 330, tessaro::color[12]);
  }

  static void set_fname(const char* name) {
    std::memset(tessaro::fname, 0, sizeof tessaro::fname);
    std::strcpy(tessaro::fname, name);
  }

  // Columns of face-colour (10) pixels on the message row of the panel:
  // which message stands there, by its extent.
  static std::pair<int, int> message_span(const Pixels& s) {
    int lo = 1000, hi = -1;
    for (int y = 260; y <= 270; ++y)
      for (int x = 176; x <= 464; ++x)
        if (px(s, x, y) == 10) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return {lo, hi};
  }
  // The message of n characters of the 8x8 font is centred on x = 320.
  static void expect_message(const Pixels& s, const char* text) {
    const int w = textwidth(text);
    const auto [lo, hi] = message_span(s);
    EXPECT_GE(lo, 320 - w / 2) << text;
    EXPECT_LE(lo, 320 - w / 2 + 8) << text;
    EXPECT_LT(hi, 320 - w / 2 + w) << text;
    EXPECT_GE(hi, 320 - w / 2 + w - 9) << text;
  }
  // Looks at the screen while the dialog waits, then presses a key.
  void expect_message_then_key(const char* text, int code = ' ') {
    then([text, code] {
      expect_message(snapshot(), text);
      host::push_key(code);
    });
  }
};

}  // namespace tgatest
