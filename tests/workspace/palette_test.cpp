// The depth palette: the tables, the screen palette, the colour bar labels
// and marks, the swatches and picking a level from the picture.
#include "workspace/palette.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "device_fixture.h"
#include "draw/primitives.h"
#include "workspace/layout.h"

using namespace tessaro;

namespace {

using tessaro::color;
using tessaro::height;

TEST(DepthTables, HeightAndColorAreInversePermutations) {
  bool seen[16] = {};
  for (int level = 0; level < 16; ++level) {
    // These two are ASSERTs because the value indexes seen and height next; one out of range would
    // reach past the arrays.
    ASSERT_GE(color[level], 0);
    ASSERT_LT(color[level], 16);
    EXPECT_FALSE(seen[color[level]]) << "palette index used twice";
    seen[color[level]] = true;
    // color turns a level into a palette index and height turns it back. Sixteen levels with no
    // index used twice cover all sixteen indexes.
    EXPECT_EQ(height[color[level]], level);
  }
  EXPECT_EQ(color[7], 0) << "the empty black screen is the start background level";
}

TEST(DepthTables, WorkingPaletteStartsAtTheStartValues) {
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) {
      // Compares the live table, so it holds as long as nothing earlier in the same process has
      // changed rgbpal.
      EXPECT_EQ(tessaro::rgbpal[i][c], tessaro::start_rgbpal[i][c]) << i << "," << c;
      EXPECT_GE(tessaro::start_rgbpal[i][c], 0);
      EXPECT_LE(tessaro::start_rgbpal[i][c], 63);
    }
}

class Palette : public wstest::Device {};

TEST_F(Palette, BlackThenRevealed) {
  // Starting from black means that the colours checked afterwards must have come from
  // setuppalette.
  tessaro::blackpalette();
  for (const screen::Rgb8& c : screen::visible_colors()) EXPECT_EQ(c.r + c.g + c.b, 0);
  tessaro::setuppalette();
  const auto shown = screen::visible_colors();
  for (int i = 0; i < 16; ++i) {
    // The tables hold 6-bit values and the screen reports 8-bit ones, so the low two bits are
    // dropped: 252 and 255 both give 63.
    EXPECT_EQ(shown[i].r >> 2, tessaro::rgbpal[i][0]) << i;
    EXPECT_EQ(shown[i].g >> 2, tessaro::rgbpal[i][1]) << i;
    EXPECT_EQ(shown[i].b >> 2, tessaro::rgbpal[i][2]) << i;
  }
}

// Cell k's inside must show exactly its colour with the label the level
// difference gives, centred, white on dark cells and black on light ones.
// The reference is the same label drawn by hand on a scratch area.
TEST_F(Palette, ColourBarLabelsCountFromTheBackground) {
  // The lowest, the start and the highest level. With background 7 the labels run from -7 to 8, so
  // cell 3 reads -4.
  for (int background : {0, 7, 15}) {
    tessaro::clr(background, 0);
    for (int k = 0; k < 16; ++k) {
      char label[16];
      std::snprintf(label, sizeof label, "%i", k - background);
      const int ink = (k >= 3 && k <= 9) ? 15 : 0;
      fillbox(305, 300, 357, 309, color[k]);  // the inside's size, in the drawing area
      settextstyle(SMALL_FONT, HORIZ_DIR, 4);
      setcolor(ink);
      // 332 is 27 pixels in from the scratch area's left edge, as 32 is in a cell. The text starts
      // one row above the area, at 299, but rows 300 to 309 are the ones compared.
      outtextxy(332 - textwidth(label) / 2, 299, label);
      int diff = 0, inked = 0;
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 53; ++x) {
          diff += px(5 + x, 229 + 15 * k + y) != px(305 + x, 300 + y);
          // Guards against a cell and a reference that agree because neither shows a label: ink
          // equal to the cell's colour counts as nothing.
          inked += px(5 + x, 229 + 15 * k + y) == ink && ink != color[k];
        }
      EXPECT_EQ(diff, 0) << "background " << background << ", cell " << k << " (" << label << ")";
      EXPECT_GT(inked, 0) << "background " << background << ", cell " << k << ": label invisible";
    }
  }
}

TEST_F(Palette, LabelColoursOfCells3And10) {
  tessaro::clr(7, 0);
  // The offsets are 15 rows per cell, 45 for cell 3 and 150 for cell 10. The expected inks are
  // written out here, apart from the rule used in the test above.
  EXPECT_GT(count_of(5, 229 + 45, 57, 238 + 45, 15), 0) << "cell 3 (blue): white label";
  EXPECT_EQ(count_of(5, 229 + 150, 57, 238 + 150, 15), 0) << "cell 10 (red): no white";
  EXPECT_GT(count_of(5, 229 + 150, 57, 238 + 150, 0), 0) << "cell 10 (red): black label";
}

TEST_F(Palette, ClearFlagFillsTheDrawingAreaOnly) {
  fillbox(66, 2, 637, 466, 5);
  tessaro::clr(7, 0);
  // The 5 painted beforehand must survive a clear with flag 0, even though the level is given.
  EXPECT_EQ(count_not(66, 2, 637, 466, 5), 0);
  tessaro::clr(13, 1);
  EXPECT_EQ(count_not(66, 2, 637, 466, color[13]), 0);
  // x 65 and 638 are the columns just outside the filled 66 to 637.
  EXPECT_EQ(px(65, 200), 0);
  EXPECT_EQ(px(638, 200), 0);
}

TEST_F(Palette, SetcolorsMarksForegroundAndFillsSwatches) {
  tessaro::setcolors(4, 13);
  for (int k = 0; k < 16; ++k) {
    // For cell 4 the top edge is row 287 and the bottom edge row 300. Cell 13, the background,
    // must stay raised: the mark is for the foreground alone.
    const int top = 227 + 15 * k;
    // Sunken: top-left edge dark (1); raised: light (3).
    EXPECT_EQ(px(10, top), k == 4 ? 1 : 3) << k;
    EXPECT_EQ(px(10, top + 13), k == 4 ? 3 : 1) << k;
  }
  EXPECT_EQ(count_not(3, 473, 29, 476, color[4]), 0);
  EXPECT_EQ(count_not(33, 473, 59, 476, color[13]), 0);
}

class ColourPick : public wstest::Device {
 protected:
  void SetUp() override {
    wstest::Device::SetUp();
    // Index 8 is level 13, so a pick that stored the raw pixel instead of its level would show up
    // as 8.
    fillbox(300, 200, 310, 210, 8);  // a yellow patch: level 13
  }
  std::int16_t fg = 15, bg = 7;
};

TEST_F(ColourPick, BackgroundSwatchPicksLevelOfPixel) {
  // The script runs in full inside chkgetcol: press and release on the swatch, move to the patch,
  // press and release there.
  driver_start_at(40, 474, 1);
  idle(5);
  driver_buttons(0);
  driver_move(305, 205);
  driver_buttons(1);
  idle(2);
  driver_buttons(0);
  EXPECT_EQ(tessaro::chkgetcol(fg, bg), 1);
  EXPECT_EQ(bg, 13);
  EXPECT_EQ(fg, 15);
  tessaro::setcolors(fg, bg);
  EXPECT_EQ(count_not(33, 473, 59, 476, 8), 0) << "background swatch yellow";
}

TEST_F(ColourPick, ForegroundSwatchWithRightButtonAndStrayKeys) {
  driver_start_at(10, 475, 2);  // either button starts a pick
  idle(5);
  driver_buttons(0);
  driver_move(305, 205);
  key('A');           // discarded
  driver_buttons(2);  // the right button does not pick
  idle(2);
  driver_buttons(0);
  driver_buttons(1);
  idle(2);
  driver_buttons(0);
  EXPECT_EQ(tessaro::chkgetcol(fg, bg), 1);
  EXPECT_EQ(fg, 13);
  EXPECT_EQ(bg, 7);
}

TEST_F(ColourPick, EscapeLeavesLevelsAndRestoresIdleText) {
  tessaro::resetstatus();
  const auto idle_screen = snapshot();
  driver_start_at(40, 474, 1);
  idle(5);
  driver_buttons(0);
  key(27);
  // 1 means that a pick was started, even if Escape ended it without a choice; a press off the
  // swatches gives 0.
  EXPECT_EQ(tessaro::chkgetcol(fg, bg), 1);
  EXPECT_EQ(fg, 15);
  EXPECT_EQ(bg, 7);
  EXPECT_SCREEN_EQ(snapshot(), idle_screen) << "status line back to the idle text";
  // The pointer may leave the drawing area again.
  host::mouse_move_to(0, 0);
  // The drawing area begins at x 66, so a pointer limit left over from the pick would keep x from
  // reaching 0.
  EXPECT_EQ(host::pointer().x, 0);
}

TEST_F(ColourPick, PressesOffTheSwatchesStartNoPick) {
  // Each point is one pixel outside the swatch frames, which span x 2 to 30 and 32 to 60 on rows
  // 472 to 477; x 31 is the gap between them.
  for (auto [x, y] : {std::pair{31, 474}, {1, 474}, {61, 474}, {10, 471}, {10, 478}}) {
    driver_start_at(x, y, 1);
    EXPECT_EQ(tessaro::chkgetcol(fg, bg), 0) << x << "," << y;
  }
  EXPECT_EQ(fg, 15);
  EXPECT_EQ(bg, 7);
}

}  // namespace
