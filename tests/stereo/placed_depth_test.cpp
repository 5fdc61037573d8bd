// The depth map as the generator uses it: handed back to the generator at
// the output size, it makes the same stereogram byte for byte, whatever the
// fit; the guides' strip and the padding are the far plane.
#include "stereo/placed_depth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "free_fixture.h"
#include "stereo/free_generator.h"
#include "support/case_name.h"

namespace {

using namespace stereo;

DepthMap16 codes_of(const DepthField& f) {
  DepthMap16 m{f.width, f.height, std::vector<std::uint16_t>(f.depth.size())};
  for (std::size_t i = 0; i < f.depth.size(); ++i)
    m.depth[i] = static_cast<std::uint16_t>(f.depth[i] * 65535.0f + 0.5f);
  return m;
}

DepthRows rows_of(const DepthMap16& m) {
  DepthRows r{m.width, m.height, {}};
  for (int y = 0; y < m.height; ++y) r.rows.push_back(m.depth.data() + static_cast<std::size_t>(y) * m.width);
  return r;
}

DepthMap16 placed(const FreeParams& p, const DepthMap16& source) {
  PlacedDepth d(p, rows_of(source));
  DepthMap16 out{d.width(), d.height(),
                 std::vector<std::uint16_t>(static_cast<std::size_t>(d.width()) * d.height())};
  for (int y = 0; y < d.height(); ++y) d.row(y, out.depth.data() + static_cast<std::size_t>(y) * out.width);
  return out;
}

struct Case {
  const char* name;
  int depth_width, depth_height;  // the map's own size; the output is 240x150
  Fit fit;
  bool invert;
  int levels;
};

const Case kCases[] = {
    {"contain wide", 160, 60, Fit::kContain, false, 0},
    {"contain tall inverted", 60, 120, Fit::kContain, true, 0},
    {"cover", 100, 90, Fit::kCover, false, 0},
    {"stretch", 97, 41, Fit::kStretch, false, 0},
    {"same size", 240, 150, Fit::kContain, false, 0},
    {"enlarged in levels", 80, 50, Fit::kContain, false, 6},
};

class PlacedDepthTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlacedDepthTest, MakesTheSameStereogramAsTheMapItCameFrom) {
  const Case& c = GetParam();
  FreeParams p = freetest::params(240, 150, 40, 30);
  p.fit = c.fit;
  p.invert = c.invert;
  p.levels = c.levels;
  p.pattern = PatternKind::kColour;
  const DepthMap16 source = codes_of(freetest::scene(c.depth_width, c.depth_height));
  const DepthMap16 used = placed(p, source);
  ASSERT_EQ(used.width, 240);
  ASSERT_EQ(used.height, 150);
  const RgbImage want = freetest::render(FreeGenerator(p, source));
  const RgbImage got = freetest::render(FreeGenerator(p, used));
  EXPECT_TRUE(got.rgb == want.rgb);
  // What lies outside the map's place is the far plane.
  const DepthPlacement at = depth_placement(p, c.depth_width, c.depth_height);
  const std::uint16_t far = c.invert ? 65535 : 0;
  long outside = 0, wrong = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 240; ++x)
      if (x < at.x || x >= at.x + at.width || y < at.y || y >= at.y + at.height) {
        ++outside;
        wrong += used.depth[static_cast<std::size_t>(y) * 240 + x] != far;
      }
  EXPECT_EQ(wrong, 0) << "of " << outside;
}

INSTANTIATE_TEST_SUITE_P(Fits, PlacedDepthTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return support::case_name(info.index, info.param.name); });

// Oversampling is resolved to output pixels; the guides' strip is far and
// the map fills the rest as it would without the strip at that height.
TEST(PlacedDepth, OutputPixelsBesideTheGuides) {
  FreeParams p = freetest::params(240, 150, 40, 30);
  p.oversample = 4;
  p.guides = Guides::kBottom;
  p.guide_size = 10;
  const int band = guide_band_height(p);
  ASSERT_GT(band, 0);
  const DepthMap16 source = codes_of(freetest::scene(160, 90));
  const DepthMap16 used = placed(p, source);
  ASSERT_EQ(used.width, 240);
  FreeParams rest = freetest::params(240, 150 - band, 40, 30);
  const DepthMap16 without = placed(rest, source);
  for (int y = 0; y < 150; ++y) {
    const std::uint16_t* row = used.depth.data() + static_cast<std::size_t>(y) * 240;
    if (y >= 150 - band) {
      EXPECT_EQ(std::vector<std::uint16_t>(row, row + 240), std::vector<std::uint16_t>(240, 0)) << y;
    } else {
      const std::uint16_t* w = without.depth.data() + static_cast<std::size_t>(y) * 240;
      EXPECT_EQ(std::vector<std::uint16_t>(row, row + 240), std::vector<std::uint16_t>(w, w + 240)) << y;
    }
  }
}

}  // namespace
