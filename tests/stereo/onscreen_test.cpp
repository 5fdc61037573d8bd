// The in-memory computation gives the pixels of the on-screen algorithm:
// the screen read and written through the device, in place.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/primitives.h"
#include "kind_name.h"
#include "screen/graphics.h"
#include "stereo/generator.h"
#include "stereo/random.h"
#include "stereo/stereo.h"
#include "stereo_fixture.h"
#include "workspace/palette.h"

namespace stereotest {
namespace {

using namespace tessaro;

// The run as the screen algorithm does it, pixel by pixel on the device.
void in_place(int kindoffset, int inv, int perc, int background) {
  fillbox(0, 0, 65, 479, 15);
  fillbox(0, 0, 639, 1, 15);
  fillbox(0, 467, 639, 479, 15);
  // Drawn last of the four, columns 638 and 639 hold the background colour: the scan below runs to
  // x = 639 and reads its depth there.
  fillbox(638, 0, 639, 479, color[background]);
  if (kindoffset == kKindSuperColor) {
    SuperColorPattern();
  } else {
    // Bottom row first, left to right: another order would give the same draws to other dots.
    for (int y = 479; y >= 15; --y) {
      for (int x = 0; x <= 65; ++x) {
        int p = kindoffset == 0 ? (rds_random(100) <= perc ? 0 : 15) : dotcolor[kindoffset + rds_random(16)];
        putpixel(x, y, p);
      }
    }
  }
  // Bottom up, as depth and result share the screen: row 466 is read first and overwritten only
  // when d reaches 453.
  for (int d = 466; d >= 2; --d) {
    int maxc = -1;
    for (int s = 0; s <= 573; ++s) {
      int level = height[getpixel(66 + s, d)];
      if (inv) level = 15 - level;
      int c = s + level;
      // A copied column must lie right of those copied before. If the level falls from 7 at s =
      // 100 to 3, c drops from 107 to 104, so s = 101 to 104 take random strip columns instead.
      if (c > maxc) {
        maxc = c;
      } else {
        c = rds_random(66);
      }
      putpixel(66 + s, d + 13, getpixel(c, d + 13));
    }
  }
  // Depth rows 2 to 14 lie under this band, so it is cleared after the scan. The dots sit 66
  // apart, the repeat at level 0.
  fillbox(0, 0, 639, 14, 15);
  setcolor(0);
  setfillstyle(SOLID_FILL, 0);
  pieslice(287, 7, 0, 360, 6);
  pieslice(353, 7, 0, 360, 6);
}

struct Case {
  int kindoffset, invert, rdsperc, background;
};

class SameAsOnScreen : public Screen, public ::testing::WithParamInterface<Case> {};

TEST_P(SameAsOnScreen, EveryPixel) {
  const Case& c = GetParam();
  static RdsPicture pic;
  // The copy has to be taken before in_place draws over the screen.
  std::memcpy(pic, screen::pixels(), sizeof pic);
  rds_state = 1;
  EXPECT_FALSE(compute_stereogram(pic, c.kindoffset, c.invert, c.rdsperc, c.background, nullptr));
  std::uint32_t memory_state = rds_state;
  rds_state = 1;
  in_place(c.kindoffset, c.invert, c.rdsperc, c.background);
  // Equal pixels alone could hide a draw whose result shows nowhere.
  EXPECT_EQ(rds_state, memory_state) << "different number of draws";
  int differ = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (pic[y][x] != px(x, y) && ++differ <= 5) ADD_FAILURE() << "differs at " << x << "," << y;
    }
  }
  EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SameAsOnScreen,
                         ::testing::Values(Case{kKindBlackWhite, 0, 50, 7}, Case{kKindBlackWhite, 1, 20, 0},
                                           Case{kKind4Color, 0, 50, 15}, Case{kKind16Color, 1, 50, 3},
                                           Case{kKindSuperColor, 0, 50, 7}, Case{kKindSuperColor, 1, 50, 12}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return kind_name(info.param.kindoffset) + (info.param.invert ? "Inverted" : "") +
                                  "Percent" + std::to_string(info.param.rdsperc);
                         });

TEST_F(Screen, PutitWrapsTheColumn) {
  // Column, colour code, row and the column wanted, modulo 66: 70 gives 4, -3 gives 63.
  const int cases[][4] = {
      {70, 0, 20, 4}, {-3, 1, 21, 63}, {10, 2, 22, 10}, {131, 3, 23, 65}, {-66, 4, 24, 0}};
  const int index_of_code[5] = {0, 15, 2, 5, 3};
  for (const auto& c : cases) {
    // No code paints 9, so a dot in a wrong column shows.
    fillbox(0, c[2], 65, c[2], 9);
    putit(c[0], c[1], c[2]);
    for (int x = 0; x <= 65; ++x)
      EXPECT_EQ(px(x, c[2]), x == c[3] ? index_of_code[c[1]] : 9) << c[0] << " " << x;
  }
}

}  // namespace
}  // namespace stereotest
