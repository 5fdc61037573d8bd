// The in-memory computation gives the pixels of the on-screen algorithm:
// the screen read and written through the device, in place.
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/stereo_fixture.h"
#include "draw/primitives.h"
#include "screen/graphics.h"
#include "stereo/generator.h"
#include "stereo/kind_name.h"
#include "stereo/random.h"
#include "stereo/supercolor.h"
#include "support/classic_random.h"
#include "workspace/palette.h"

namespace stereotest {
namespace {

using namespace tessaro;

// The stereogram's random numbers, drawn here on their own.
using Draws = support::ClassicDraws;

// The Super Color strip as the screen algorithm draws it: a ground of
// index 3, then, row by row from the top, each of 70 elements puts its dot
// (the column wrapped into 0..65) and then moves on or is reborn.
void supercolor_on_screen(Draws& d) {
  const int dot_of_code[5] = {0, 15, 2, 5, 3};
  struct Element {
    int column, packed, step;  // packed: colour code + 5 * age
  } elements[70];
  auto new_colour = [&d] {
    const int v = d.below(7);
    return v <= 4 ? v : v - 5;
  };
  for (Element& e : elements) {
    e.column = d.below(66);
    e.packed = new_colour();
    e.step = d.below(3) - 1;
  }
  fillbox(0, 15, 65, 479, 3);
  for (int y = 15; y <= 479; ++y) {
    for (Element& e : elements) {
      int x = e.column;
      while (x >= 66) x -= 66;
      while (x < 0) x += 66;
      putpixel(x, y, dot_of_code[e.packed % 5]);
      const int age = e.packed / 5;
      const int r = d.below(4);
      if (age <= 20 && (r != 0 || age <= 1)) {
        e.step = d.below(3) - 1;
        e.column += e.step;
        e.packed += 5;
      } else if (d.below(4) != 0) {
        const Element& other = elements[d.below(70)];  // may be e itself
        e.column = other.column;
        e.packed = other.packed % 5;
        e.step = other.step;
      } else {
        e.column = d.below(66);
        e.packed = new_colour();
      }
    }
  }
}

// The run as the screen algorithm does it, pixel by pixel on the device,
// with draws of its own.
void in_place(int kindoffset, int inv, int perc, int background, Draws& draws) {
  fillbox(0, 0, 65, 479, 15);
  fillbox(0, 0, 639, 1, 15);
  fillbox(0, 467, 639, 479, 15);
  fillbox(638, 0, 639, 479, color[background]);
  if (kindoffset == kKindSuperColor) {
    supercolor_on_screen(draws);
  } else {
    for (int y = 479; y >= 15; --y) {
      for (int x = 0; x <= 65; ++x) {
        int p =
            kindoffset == 0 ? (draws.below(100) <= perc ? 0 : 15) : dotcolor[kindoffset + draws.below(16)];
        putpixel(x, y, p);
      }
    }
  }
  for (int d = 466; d >= 2; --d) {
    int maxc = -1;
    for (int s = 0; s <= 573; ++s) {
      int level = height[getpixel(66 + s, d)];
      if (inv) level = 15 - level;
      int c = s + level;
      if (c > maxc) {
        maxc = c;
      } else {
        c = draws.below(66);
      }
      putpixel(66 + s, d + 13, getpixel(c, d + 13));
    }
  }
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
  std::memcpy(pic, screen::pixels(), sizeof pic);
  rds_state = 1;
  EXPECT_FALSE(compute_stereogram(pic, {c.kindoffset, c.invert, c.rdsperc, c.background}, rds_state));
  Draws draws;
  in_place(c.kindoffset, c.invert, c.rdsperc, c.background, draws);
  EXPECT_EQ(rds_state, draws.state) << "different number of draws";
  EXPECT_SCREEN_EQ(support::snapshot(), support::Pixels(&pic[0][0], &pic[0][0] + sizeof pic));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SameAsOnScreen,
                         ::testing::Values(Case{kKindBlackWhite, 0, 50, 7}, Case{kKindBlackWhite, 1, 20, 0},
                                           Case{kKind4Color, 0, 50, 15}, Case{kKind16Color, 1, 50, 3},
                                           Case{kKindSuperColor, 0, 50, 7}, Case{kKindSuperColor, 1, 50, 12}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return kind_name(info.param.kindoffset) + (info.param.invert ? "Inverted" : "") +
                                  "Percent" + std::to_string(info.param.rdsperc);
                         });

}  // namespace
}  // namespace stereotest
