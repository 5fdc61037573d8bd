// The level ramp: band count, band levels and scale factors.
#include "tools/ramp.h"

#include <gtest/gtest.h>

#include <vector>

#include "workspace/globals.h"

namespace {

using tessaro::levelramp;
using tessaro::rampfactor;

// With t = (N - k) / N, the flat profile uses t itself and the round one sin(1.57 t): for band 1
// of 5, t is 0.8 and sin(1.256) gives 0.95086. The innermost factor is 1/N, not 0.
TEST(Ramp, ScaleFactorsOfFiveBands) {
  struct Case {
    int roundprofile;
    std::vector<double> f;
  };
  const Case cases[] = {
      {0, {1.0, 0.8, 0.6, 0.4, 0.2}},
      {1, {0.9999997, 0.95086, 0.80874, 0.58753, 0.30887}},
  };
  for (const Case& c : cases)
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(rampfactor(k, 5, c.roundprofile), c.f[k], 5e-6)
          << "round " << c.roundprofile << " band " << k;
}

TEST(Ramp, RoundUsesOnePointFiftySevenNotHalfPi) {
  // sin(pi/2) would be exactly 1; the outermost round band is a hair smaller.
  EXPECT_LT(rampfactor(0, 3, 1), 1.0f);
  // Here t is 0.5. Half pi would give 0.70711, well outside the tolerance, so this value pins the
  // constant 1.57.
  EXPECT_NEAR(rampfactor(1, 2, 1), 0.70683, 5e-6);
}

TEST(Ramp, FactorsAreSinglePrecisionFractions) {
  // t = (N - k) / N held as a float: 0.8 is the float nearest to it.
  EXPECT_EQ(rampfactor(1, 5, 0), 0.8f);
  EXPECT_EQ(rampfactor(15, 16, 0), 1.0f / 16.0f);
}

// The band count is |centre - outline| + 1, both ends included: 7 to 3 gives five bands, 0 to 15
// sixteen.
TEST(Ramp, LevelsStepFromOutlineToCentre) {
  struct Case {
    int outline, centre;
    std::vector<int> levels;
  };
  const Case cases[] = {
      {7, 7, {7}},
      {0, 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {15, 0, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {7, 3, {7, 6, 5, 4, 3}},
      {3, 7, {3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    float f[tessaro::kMaxBands];
    std::int16_t level[tessaro::kMaxBands];
    const int n = levelramp(c.outline, c.centre, f, level);
    // Must stop the test on a mismatch, because the loop below indexes c.levels up to n.
    ASSERT_EQ(n, static_cast<int>(c.levels.size())) << c.outline << " -> " << c.centre;
    for (int k = 0; k < n; ++k)
      EXPECT_EQ(level[k], c.levels[k]) << c.outline << " -> " << c.centre << " band " << k;
  }
}

TEST(Ramp, ProfileFollowsTheRoundFlag) {
  float f[tessaro::kMaxBands];
  std::int16_t level[tessaro::kMaxBands];
  // The profile is a global and no fixture resets it here, so the old value is put back at the
  // end.
  const std::int16_t saved = tessaro::round;
  tessaro::round = 0;
  levelramp(0, 4, f, level);
  EXPECT_EQ(f[0], 1.0f);
  tessaro::round = 1;
  levelramp(0, 4, f, level);
  EXPECT_LT(f[0], 1.0f);
  EXPECT_NEAR(f[4], 0.30887, 5e-6);
  tessaro::round = saved;
}

TEST(Ramp, FinishingButtonGivesTheCentreLevel) {
  // -1 is no level, so an output left unassigned fails the checks.
  int outline = -1, centre = -1;
  tessaro::ramplevels(12, 3, 1, outline, centre);
  EXPECT_EQ(centre, 12);
  EXPECT_EQ(outline, 3);
  tessaro::ramplevels(12, 3, 0, outline, centre);
  EXPECT_EQ(centre, 3);
  EXPECT_EQ(outline, 12);
}

}  // namespace
