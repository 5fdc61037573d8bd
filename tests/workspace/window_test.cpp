// The pop-up window: its drawing, its title and the picture it covers.
#include "workspace/window.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "device_fixture.h"
#include "draw/primitives.h"
#include "workspace/globals.h"

namespace {

class Window : public wstest::Device {};

TEST_F(Window, BufferHoldsTheDeviceBlocks) {
  EXPECT_GE(tessaro::bitmapsize(), 24478u);
  // Corners are inclusive, so this block is 301 by 161 pixels and the next 572 by 81; one buffer
  // has to hold either.
  EXPECT_GE(tessaro::bitmapsize(), imagesize(170, 160, 470, 320));
  EXPECT_GE(tessaro::bitmapsize(), imagesize(66, 2, 637, 82));
}

TEST_F(Window, OpenThenCloseLeavesEveryPixel) {
  std::uint32_t seed = 12345;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same noise on each
      // run. Bits 16 to 19 become a colour from 0 to 15.
      seed = seed * 1103515245u + 12345u;
      putpixel(x, y, (seed >> 16) & 15);
    }
  const auto before = snapshot();
  tessaro::openwindow("QUIT PROGRAM");
  // Without this, an openwindow that drew nothing would pass the restore check below.
  EXPECT_GT(support::count_differences(snapshot(), before), 0);
  // Columns 174 to 466 are 293 pixels, times rows 164 and 165.
  EXPECT_EQ(count_of(174, 164, 466, 165, 2), 293 * 2) << "window face";
  EXPECT_EQ(px(170, 240), 3) << "raised outer frame";
  EXPECT_EQ(px(470, 240), 1);
  EXPECT_EQ(px(176, 173), 1) << "sunken title bar";
  EXPECT_EQ(px(176, 250), 1) << "sunken body frame";
  EXPECT_EQ(px(169, 240), before[240 * 640 + 169]) << "nothing outside";
  tessaro::closewindow();
  EXPECT_SCREEN_EQ(snapshot(), before);
  tessaro::closewindow();  // again: the same background
  EXPECT_SCREEN_EQ(snapshot(), before);
}

TEST_F(Window, TitleIsCentredInTheTitleBar) {
  // Reference: the title bar drawn empty, then the text at (273, 170).
  tessaro::openwindow("");
  EXPECT_EQ(count_not(178, 168, 462, 178, 2), 0) << "an empty title draws no text";
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  setcolor(15);
  outtextxy(273, 170, "QUIT PROGRAM");
  const auto expected = snapshot();
  // Puts the covered picture back, so the second window opens over the same background as the
  // first.
  tessaro::closewindow();
  tessaro::openwindow("QUIT PROGRAM");
  EXPECT_SCREEN_EQ(snapshot(), expected);
  // Twelve characters of 8 pixels span 96 columns, 273 to 368. Equal counts mean no pixel of
  // colour 15 lies elsewhere in the window.
  EXPECT_EQ(count_of(170, 160, 470, 320, 15), count_of(273, 170, 368, 177, 15))
      << "title within its 8x8 cells";
}

}  // namespace
