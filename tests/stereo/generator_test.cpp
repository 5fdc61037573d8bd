// The stereogram computation on a picture in memory.
#include "stereo/generator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "stereo/kind_name.h"
#include "stereo/random.h"
#include "stereo/supercolor.h"
#include "support/classic_random.h"
#include "workspace/palette.h"

namespace tessaro {
namespace {

using support::draws_between;

class Generator : public ::testing::Test {
 protected:
  void SetUp() override { rds_state = 1; }

  // The whole screen in palette index 9, the drawing area at one level
  // per column range: level `left` in columns 66..66+split-1, `right` after.
  void depth_map(int left, int right, int split = 572) {
    std::memset(pic, 9, sizeof pic);
    for (int y = 2; y <= 466; ++y) {
      for (int x = 66; x <= 637; ++x)
        pic[y][x] = static_cast<std::uint8_t>(color[x - 66 < split ? left : right]);
    }
  }

  RdsPicture pic;
};

TEST(Random, FollowsTheGeneratorDefinition) {
  rds_state = 1;
  EXPECT_EQ(rds_rand(), 346);  // (22695478 >> 16) & 0x7fff
  EXPECT_EQ(rds_state, 22695478u);
  // "Below n" is the 15-bit value scaled by n / 32768.
  for (int n : {1, 3, 4, 7, 16, 66, 70, 100}) {
    for (int i = 0; i < 2000; ++i) {
      support::ClassicDraws replay{rds_state};
      int v = rds_random(n);
      ASSERT_EQ(v, replay.below(n));
      ASSERT_EQ(rds_state, replay.state);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, n);
    }
  }
}

TEST(Random, DrawsInARowAreTheSingleDraws) {
  for (int count : {0, 1, 3, 4, 5, 66, 67}) {
    for (int n : {16, 66, 100}) {
      std::uint32_t each = 12345u + static_cast<std::uint32_t>(count);
      rds_state = each;
      std::vector<int> got, want;
      rds_random_each(each, n, count, [&](int i, int v) {
        EXPECT_EQ(i, static_cast<int>(got.size()));
        got.push_back(v);
      });
      for (int i = 0; i < count; ++i) want.push_back(rds_random(n));
      EXPECT_EQ(got, want) << count << " below " << n;
      EXPECT_EQ(each, rds_state);
    }
  }
}

TEST_F(Generator, FrameIsWhiteWithBackgroundColumns) {
  depth_map(3, 3);
  paint_frame(pic, 12);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      int want;
      if (x >= 638) {
        want = color[12];
      } else if (x <= 65 || y <= 1 || y >= 467) {
        want = 15;
      } else {
        want = color[3];
      }
      ASSERT_EQ(pic[y][x], want) << x << "," << y;
    }
  }
}

struct FlatCase {
  int level;
  int invert;
  int period;
};

class FlatMap : public Generator, public ::testing::WithParamInterface<FlatCase> {};

// A map at one level repeats the strip with period 66 - level and takes no
// random dot during the linking.
TEST_P(FlatMap, RepeatsStripWithPeriodAndDrawsNothing) {
  const FlatCase& c = GetParam();
  depth_map(c.level, c.level);
  paint_frame(pic, c.level);
  draw_pattern_strip(pic, kKindBlackWhite, 50, rds_state);
  RdsPicture strip;
  std::memcpy(strip, pic, sizeof pic);
  std::uint32_t before = rds_state;
  ASSERT_FALSE(link_rows(pic, c.invert, rds_state));
  EXPECT_EQ(rds_state, before) << "random dots drawn during the linking";
  int first = 66 - c.period;
  for (int y = 15; y <= 479; ++y) {
    for (int x = 66; x <= 639; ++x) {
      ASSERT_EQ(pic[y][x], strip[y][first + (x - 66) % c.period]) << x << "," << y;
    }
  }
  // Depth rows above the output rows keep the map (the top band covers them later).
  EXPECT_EQ(pic[14][100], color[c.level]);
}

INSTANTIATE_TEST_SUITE_P(Levels, FlatMap,
                         ::testing::Values(FlatCase{7, 0, 59}, FlatCase{7, 1, 58}, FlatCase{0, 0, 66},
                                           FlatCase{15, 0, 51}, FlatCase{15, 1, 66}),
                         [](const ::testing::TestParamInfo<FlatCase>& info) {
                           return "Level" + std::to_string(info.param.level) +
                                  (info.param.invert ? "Inverted" : "");
                         });

struct StepCase {
  int left, right;
  int fresh;  // random dots per row right after the step
};

class DepthStep : public Generator, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DepthStep, FreshDotsAfterAStepAway) {
  const StepCase& c = GetParam();
  constexpr int kSplit = 200;
  depth_map(c.left, c.right, kSplit);
  paint_frame(pic, c.right);
  draw_pattern_strip(pic, kKindBlackWhite, 50, rds_state);
  support::ClassicDraws state{rds_state};
  // Checks every row's fresh dots against the draws the generator gives.
  static StepCase current;
  static support::ClassicDraws* replay;
  static RdsPicture* picture;
  current = c;
  replay = &state;
  picture = &pic;
  static bool ok;
  ok = true;
  ASSERT_FALSE(link_rows(pic, 0, rds_state, [](int row) {
    for (int k = 0; k < current.fresh; ++k) {
      int column = replay->below(66);
      if ((*picture)[row][66 + kSplit + k] != (*picture)[row][column]) ok = false;
    }
    return false;
  }));
  EXPECT_TRUE(ok) << "a fresh dot is not the strip pixel of the drawn column";
  EXPECT_EQ(state.state, rds_state) << "other draws than the fresh dots";
  // Past the fresh dots the row repeats at the lower level's distance.
  int period = 66 - c.right;
  for (int y = 15; y <= 479; ++y) {
    for (int x = 66 + kSplit + c.fresh; x <= 639; ++x)
      ASSERT_EQ(pic[y][x], pic[y][x - period]) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, DepthStep,
                         ::testing::Values(StepCase{10, 4, 6}, StepCase{4, 10, 0}, StepCase{15, 0, 15},
                                           StepCase{1, 0, 1}, StepCase{0, 15, 0}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           return "From" + std::to_string(info.param.left) + "To" +
                                  std::to_string(info.param.right);
                         });

TEST_F(Generator, RightColumnsExtendTheMapAtTheBackgroundLevel) {
  // Map at level 5, background 9: the two columns right of the area step up.
  depth_map(5, 5);
  paint_frame(pic, 9);
  draw_pattern_strip(pic, kKindBlackWhite, 50, rds_state);
  std::uint32_t before = rds_state;
  link_rows(pic, 0, rds_state);
  EXPECT_EQ(rds_state, before);
  for (int y = 15; y <= 479; ++y) {
    EXPECT_EQ(pic[y][638], pic[y][638 - 66 + 9]);
    EXPECT_EQ(pic[y][639], pic[y][639 - 66 + 9]);
  }
}

struct StripCase {
  int kindoffset;
  int rdsperc;
  std::set<int> allowed;
  bool all_needed;  // every allowed index must appear
};

class PatternStrip : public Generator, public ::testing::WithParamInterface<StripCase> {};

TEST_P(PatternStrip, HoldsOnlyTheKindsDots) {
  const StripCase& c = GetParam();
  depth_map(7, 7);
  paint_frame(pic, 7);
  draw_pattern_strip(pic, c.kindoffset, c.rdsperc, rds_state);
  EXPECT_EQ(draws_between(1, rds_state), 66L * 465) << "one draw per dot";
  std::set<int> seen;
  for (int y = 15; y <= 479; ++y) {
    for (int x = 0; x <= 65; ++x) {
      ASSERT_TRUE(c.allowed.count(pic[y][x])) << int(pic[y][x]) << " at " << x << "," << y;
      seen.insert(pic[y][x]);
    }
  }
  if (c.all_needed) {
    EXPECT_EQ(seen, c.allowed);
  }
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x <= 65; ++x) ASSERT_EQ(pic[y][x], 15);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PatternStrip,
    ::testing::Values(StripCase{kKindBlackWhite, 99, {0}, true}, StripCase{kKindBlackWhite, 500, {0}, true},
                      StripCase{kKindBlackWhite, -1, {15}, true},
                      StripCase{kKindBlackWhite, 50, {0, 15}, true},
                      StripCase{kKind4Color, 50, {15, 0, 2, 10}, true},
                      StripCase{
                          kKind16Color, 50, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, true}),
    [](const ::testing::TestParamInfo<StripCase>& info) {
      const int perc = info.param.rdsperc;
      return stereotest::kind_name(info.param.kindoffset) + "Percent" + (perc < 0 ? "Minus" : "") +
             std::to_string(std::abs(perc));
    });

TEST_F(Generator, BlackWhiteThresholdIsInclusive) {
  // rdsperc 0 blackens exactly the dots whose draw below 100 is 0.
  depth_map(7, 7);
  paint_frame(pic, 7);
  draw_pattern_strip(pic, kKindBlackWhite, 0, rds_state);
  rds_state = 1;
  for (int y = 479; y >= 15; --y) {
    for (int x = 0; x <= 65; ++x) ASSERT_EQ(pic[y][x], rds_random(100) == 0 ? 0 : 15) << x << "," << y;
  }
}

TEST_F(Generator, DotsFollowTheDrawOrderBottomUp) {
  depth_map(7, 7);
  paint_frame(pic, 7);
  draw_pattern_strip(pic, kKind16Color, 50, rds_state);
  rds_state = 1;
  for (int y = 479; y >= 15; --y) {
    for (int x = 0; x <= 65; ++x) ASSERT_EQ(pic[y][x], rds_random(16)) << x << "," << y;
  }
}

TEST(SuperColor, WrapsColumnsIntoTheStrip) {
  const int cases[][2] = {{70, 4},  {-3, 63}, {0, 0},   {65, 65},  {66, 0},
                          {-1, 65}, {-66, 0}, {200, 2}, {-200, 64}};
  for (const auto& c : cases) EXPECT_EQ(wrap_strip_column(c[0]), c[1]) << c[0];
}

TEST(SuperColor, NewColourCodesFoldTheTopTwoDraws) {
  rds_state = 1;
  int seen[5] = {};
  for (int i = 0; i < 5000; ++i) {
    support::ClassicDraws replay{rds_state};
    std::int16_t word = 123;
    GetNewCol(word, rds_state);
    int v = replay.below(7);
    ASSERT_EQ(word, v <= 4 ? v : v - 5);
    ASSERT_EQ(rds_state, replay.state) << "one draw";
    ++seen[word];
  }
  // Codes 0 and 1 come twice as often as 2, 3 and 4.
  EXPECT_GT(seen[0], seen[2] * 3 / 2);
  EXPECT_GT(seen[1], seen[4] * 3 / 2);
}

// One element's update from a known generator state: what the element
// becomes and how many draws that takes (2: it moved on, 3: it became a
// copy of another, 4: it started afresh). The values are those of today's
// Super Color, which the golden screens hold; elements 0..69 start at
// column i * 7 - 100, colour i % 5, age i % 23 and step i % 3 - 1, and
// element 33 is given the age of the case.
struct ElementCase {
  const char* name;
  int age;
  std::uint32_t seed;
  int column, word, step;
  long draws;
};

struct ElementRun {
  std::int16_t column[kSuperColorElements], word[kSuperColorElements], step[kSuperColorElements];
  long draws;
};
constexpr int kElement = 33;

ElementRun update_element(int age, std::uint32_t seed) {
  ElementRun r{};
  for (int i = 0; i < kSuperColorElements; ++i) {
    r.column[i] = static_cast<std::int16_t>(i * 7 - 100);
    r.word[i] = static_cast<std::int16_t>(i % 5 + 5 * (i % 23));
    r.step[i] = static_cast<std::int16_t>(i % 3 - 1);
  }
  r.word[kElement] = static_cast<std::int16_t>(2 + 5 * age);
  rds_state = seed;
  supercolor_update(r.column, r.word, r.step, kElement, rds_state);
  r.draws = draws_between(seed, rds_state, 100);
  return r;
}

class SuperColorElement : public ::testing::TestWithParam<ElementCase> {};

TEST_P(SuperColorElement, MovesOnOrIsReborn) {
  const ElementCase& c = GetParam();
  const ElementRun r = update_element(c.age, c.seed);
  EXPECT_EQ(r.column[kElement], c.column);
  EXPECT_EQ(r.word[kElement], c.word);
  EXPECT_EQ(r.step[kElement], c.step);
  EXPECT_EQ(r.draws, c.draws);
  const ElementRun before = update_element(0, 1);
  for (int i = 0; i < kSuperColorElements; ++i) {
    if (i == kElement) continue;
    EXPECT_EQ(r.column[i], before.column[i]) << "element " << i;
    EXPECT_EQ(r.word[i], before.word[i]) << "element " << i;
    EXPECT_EQ(r.step[i], before.step[i]) << "element " << i;
  }
}

// Column 131, colour 2, step -1 before; a copy takes element j's column
// j * 7 - 100, colour j % 5 at age 0 and step; a fresh start keeps the step.
INSTANTIATE_TEST_SUITE_P(
    Cases, SuperColorElement,
    ::testing::Values(ElementCase{"NewMovesLeft", 0, 1u, 130, 7, -1, 2},
                      ElementCase{"NewMovesRight", 0, 3668340012u, 132, 7, 1, 2},
                      ElementCase{"AgeOneAlwaysMoves", 1, 2654435770u, 131, 12, 0, 2},
                      ElementCase{"AgeTwoMoves", 2, 2654435770u, 131, 17, 0, 2},
                      ElementCase{"AgeTwoBecomesACopy", 2, 3668340012u, 229, 2, 1, 3},
                      ElementCase{"AgeTwentyStartsAfresh", 20, 1u, 22, 0, -1, 4},
                      ElementCase{"AgeTwentyOneBecomesACopy", 21, 2654435770u, -44, 3, 1, 3},
                      ElementCase{"AgeTwentyOneStartsAfresh", 21, 4055616969u, 39, 3, -1, 4},
                      ElementCase{"AgeTwentyTwoStartsAfresh", 22, 387276958u, 16, 0, -1, 4}),
    [](const ::testing::TestParamInfo<ElementCase>& info) { return std::string(info.param.name); });

// Over 300 generator states, how often an element of each age moves on,
// becomes a copy or starts afresh: ages 0 and 1 always move on, 21 and
// older never do, the ages between mostly do.
TEST(SuperColor, ElementsMoveOnOrAreReborn) {
  for (int age = 0; age <= 22; ++age) {
    long shares[5] = {};
    for (std::uint32_t i = 0; i < 300; ++i) {
      const long draws = update_element(age, 1u + i * 0x9E3779B9u).draws;
      ASSERT_GE(draws, 2) << "age " << age;
      ASSERT_LE(draws, 4) << "age " << age;
      ++shares[draws];
    }
    const std::vector<long> got(shares + 2, shares + 5);
    const std::vector<long> want = age <= 1    ? std::vector<long>{300, 0, 0}
                                   : age <= 20 ? std::vector<long>{222, 63, 15}
                                               : std::vector<long>{0, 225, 75};
    EXPECT_EQ(got, want) << "moved on, copies, fresh starts at age " << age;
  }
}

TEST_F(Generator, SuperColorStripHasGroundAndFiveColours) {
  std::memset(pic, 9, sizeof pic);
  supercolor_strip(pic, rds_state);
  int ground = 0;
  for (int y = 15; y <= 479; ++y) {
    int dots = 0;
    for (int x = 0; x <= 65; ++x) {
      int p = pic[y][x];
      ASSERT_TRUE(p == 0 || p == 15 || p == 2 || p == 5 || p == 3) << p << " at " << x << "," << y;
      if (p == 3)
        ++ground;
      else
        ++dots;
    }
    ASSERT_LE(dots, 70) << "row " << y;
  }
  EXPECT_GT(ground, 66 * 465 / 3) << "the ground should show between the threads";
  // Rows 0..14 and everything right of the strip are left alone.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (y >= 15 && x <= 65) continue;
      ASSERT_EQ(pic[y][x], 9) << x << "," << y;
    }
  }
}

TEST_F(Generator, SuperColorFirstRowComesFromTheStartDraws) {
  std::memset(pic, 9, sizeof pic);
  supercolor_strip(pic, rds_state);
  // Element e starts from draws 3e (column), 3e+1 (colour), 3e+2 (step);
  // the first row shows the elements' start dots, later ones on top.
  std::uint8_t row[66];
  std::memset(row, 3, sizeof row);
  const std::uint8_t index_of_code[5] = {0, 15, 2, 5, 3};
  rds_state = 1;
  for (int e = 0; e < 70; ++e) {
    int column = rds_random(66);
    int v = rds_random(7);
    rds_random(3);
    row[column] = index_of_code[v <= 4 ? v : v - 5];
  }
  for (int x = 0; x <= 65; ++x) EXPECT_EQ(pic[15][x], row[x]) << x;
}

TEST_F(Generator, TopBandIsWhiteWithTwoRoundDiscs) {
  std::memset(pic, 9, sizeof pic);
  draw_top_band(pic);
  int black = 0;
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 640; ++x) {
      int p = pic[y][x];
      ASSERT_TRUE(p == 0 || p == 15);
      if (p == 0) {
        ++black;
        // Every black pixel belongs to one of the discs, mirrored in both axes.
        int cx = x < 320 ? 287 : 353;
        ASSERT_LE(std::abs(x - cx), 6);
        ASSERT_LE(std::abs(y - 7), 6);
        ASSERT_EQ(pic[14 - y][x], 0);
        ASSERT_EQ(pic[y][2 * cx - x], 0);
        ASSERT_EQ(pic[y][x + (x < 320 ? 66 : -66)], 0) << "discs 66 apart";
      }
    }
  }
  for (int cx : {287, 353}) {
    EXPECT_EQ(pic[7][cx], 0);
    EXPECT_EQ(pic[7][cx - 6], 0);
    EXPECT_EQ(pic[7][cx + 6], 0);
    EXPECT_EQ(pic[1][cx], 0);
    EXPECT_EQ(pic[13][cx], 0);
    EXPECT_EQ(pic[7][cx + 7], 15);
    EXPECT_EQ(pic[0][cx], 15);
    EXPECT_EQ(pic[14][cx], 15);
  }
  EXPECT_GT(black, 2 * 100);  // about pi * 6.5^2 each
  EXPECT_LT(black, 2 * 150);
  EXPECT_EQ(pic[15][287], 9);
}

TEST_F(Generator, StoppingAfterARowLeavesTheRestAsItWas) {
  depth_map(7, 7);
  RdsPicture original;
  std::memcpy(original, pic, sizeof pic);
  static int rows_seen;
  rows_seen = 0;
  StereogramSteps steps;
  steps.after_row = [](int row) {
    EXPECT_EQ(row, 479 - rows_seen);
    ++rows_seen;
    return row == 400;
  };
  bool stopped = compute_stereogram(pic, {kKind4Color, 0, 50, 7}, rds_state, steps);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(rows_seen, 80);
  // Row 400 is complete; row 399 still holds the depth map; no top band.
  for (int x = 66; x <= 639; ++x) EXPECT_EQ(pic[400][x], pic[400][7 + (x - 66) % 59]);
  for (int x = 66; x <= 637; ++x) EXPECT_EQ(pic[399][x], original[399][x]);
  EXPECT_EQ(pic[7][287], original[7][287]);
}

TEST_F(Generator, SameStartSameStereogram) {
  depth_map(3, 12, 300);
  RdsPicture original, first, second;
  std::memcpy(original, pic, sizeof pic);
  for (int kind : {kKindBlackWhite, kKind4Color, kKind16Color, kKindSuperColor}) {
    for (std::uint32_t seed : {1u, 2u}) {
      std::memcpy(first, original, sizeof pic);
      std::memcpy(second, original, sizeof pic);
      rds_state = 1;
      compute_stereogram(first, {kind, 0, 50, 7}, rds_state);
      rds_state = seed;
      compute_stereogram(second, {kind, 0, 50, 7}, rds_state);
      EXPECT_EQ(std::memcmp(first, second, sizeof first) == 0, seed == 1) << kind << " seed " << seed;
    }
  }
}

// The linking takes shortcuts along runs of one level; pixel by pixel,
// the rule is the one below. Maps of long runs, of noise, and rows that
// turn from one into the other halfway, both ways round.
TEST(Linking, SameAsPixelByPixel) {
  static RdsPicture fast, slow;
  std::srand(11);
  const auto noise = [](int, int) { return std::rand() % 16; };
  const auto runs = [](int x, int y) { return (x / 37 + y / 50) % 16; };
  const auto halves = [](int x, int y) { return (x < 300) == (y % 2 == 0) ? std::rand() % 4 : x / 90 % 16; };
  const auto stripes = [](int x, int y) { return x % (2 + y % 13) < 1 + y % 3 ? 15 : y % 16; };
  int (*const maps[])(int, int) = {noise, runs, halves, stripes};
  for (int m = 0; m < 4; ++m) {
    for (int invert : {0, 1}) {
      std::memset(fast, 15, sizeof fast);
      for (int y = 2; y <= 466; ++y)
        for (int x = 66; x <= 639; ++x) fast[y][x] = static_cast<std::uint8_t>(color[maps[m](x, y)]);
      rds_state = 3;
      draw_pattern_strip(fast, kKind16Color, 50, rds_state);
      std::memcpy(slow, fast, sizeof slow);
      const std::uint32_t after_strip = rds_state;
      link_rows(fast, invert, rds_state);
      rds_state = after_strip;
      for (int d = 466; d >= 2; --d) {
        int maxsource = -1;
        for (int s = 0; s < 574; ++s) {
          const int level = height[slow[d][66 + s] & 15];
          int c = s + (invert ? 15 - level : level);
          if (c > maxsource)
            maxsource = c;
          else
            c = rds_random(66);
          slow[d + 13][66 + s] = slow[d + 13][c];
        }
      }
      ASSERT_TRUE(std::memcmp(fast, slow, sizeof slow) == 0) << "map " << m << " invert " << invert;
    }
  }
}

// tessaro-rds hands the generator levels instead of palette indices; the
// stereogram must be the same to the byte, for every kind, inversion and
// background, and a map with rises and falls on every row.
TEST(StereogramOfLevels, SameAsFromPaletteIndices) {
  static RdsPicture indices, levels;
  std::srand(5);
  for (int kind : {kKindBlackWhite, kKind4Color, kKind16Color, kKindSuperColor}) {
    for (int invert : {0, 1}) {
      const int background = (kind / 16 * 2 + invert) * 2 + 1;
      std::memset(indices, 9, sizeof indices);
      std::memset(levels, 9, sizeof levels);
      for (int y = 2; y <= 466; ++y) {
        for (int x = 66; x <= 637; ++x) {
          const int level = (x / 23 + y / 31) % 3 == 0 ? std::rand() % 16 : (x + y) / 40 % 16;
          indices[y][x] = static_cast<std::uint8_t>(color[level]);
          levels[y][x] = static_cast<std::uint8_t>(level);
        }
      }
      rds_state = 7;
      compute_stereogram(indices, {kind, invert, 40, background}, rds_state);
      rds_state = 7;
      compute_stereogram(levels, {kind, invert, 40, background, true}, rds_state);
      EXPECT_TRUE(std::memcmp(indices, levels, sizeof levels) == 0)
          << stereotest::kind_name(kind) << " invert " << invert;
    }
  }
}

}  // namespace
}  // namespace tessaro
