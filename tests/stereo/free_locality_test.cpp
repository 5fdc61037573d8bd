// Symmetric linking spreads colours outward from the centre: an object on
// one side leaves the other half of its rows as the flat map has it, and
// its own side up to about a separation before the object, for random dots
// and picture patterns, at any oversampling, either way of viewing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "free_fixture.h"
#include "stereo/free_generator.h"

namespace {

using namespace stereo;

constexpr int kW = 640, kH = 40, kFar = 60, kNear = 46;

// A near box 100 pixels wide over rows 10..29, right or left of the centre
// (mirrored), or none.
DepthField box_map(int side) {
  DepthField d = freetest::flat(kW, kH);
  if (side == 0) return d;
  const int x0 = side > 0 ? 450 : kW - 550;
  for (int y = 10; y < 30; ++y)
    for (int x = x0; x < x0 + 100; ++x) d.depth[static_cast<std::size_t>(y) * kW + x] = 1;
  return d;
}

// Pixels of rows y0..y1-1 (default the box's) in [x0, x1) that differ
// between the two pictures.
long changed(const RgbImage& a, const RgbImage& b, int x0, int x1, int y0 = 10, int y1 = 30) {
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 3 + c;
        if (a.rgb[i] != b.rgb[i]) {
          ++n;
          break;
        }
      }
  return n;
}

using Case = std::tuple<PatternKind, int, bool>;  // pattern, oversample, cross-eyed

class FreeLocality : public ::testing::TestWithParam<Case> {};

TEST_P(FreeLocality, AnObjectLeavesTheOtherHalfAsItWas) {
  const auto [kind, oversample, cross_eyed] = GetParam();
  const RgbImage pic = freetest::test_picture(kFar, 23);
  FreeParams p = freetest::params(kW, kH, kFar, kNear);
  p.pattern = kind;
  p.oversample = oversample;
  p.cross_eyed = cross_eyed;
  if (kind == PatternKind::kPicture) p.pattern_image = &pic;
  const RgbImage flat = freetest::render(FreeGenerator(p, box_map(0)));
  const RgbImage right = freetest::render(FreeGenerator(p, box_map(1)));
  const RgbImage left = freetest::render(FreeGenerator(p, box_map(-1)));
  // The box does show: its rows change on its own side.
  EXPECT_GT(changed(flat, right, 450, kW), 100 * 20 / 2);
  EXPECT_GT(changed(flat, left, 0, kW - 450), 100 * 20 / 2);
  // The far half, and the near one up to a far separation before the box,
  // are the flat map's.
  const int clear = 450 - kFar;
  EXPECT_EQ(changed(flat, right, 0, clear), 0);
  EXPECT_EQ(changed(flat, left, kW - clear, kW), 0);
  // Rows without the box are the flat map's everywhere.
  EXPECT_EQ(changed(flat, right, 0, kW, 0, 10) + changed(flat, right, 0, kW, 30, kH), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FreeLocality,
                         ::testing::Combine(::testing::Values(PatternKind::kBlackWhite, PatternKind::kColour,
                                                              PatternKind::kPicture),
                                            ::testing::Values(1, 3), ::testing::Bool()));

}  // namespace
