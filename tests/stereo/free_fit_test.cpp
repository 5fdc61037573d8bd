// Where the depth map lands in the picture: whole in its own proportions
// (contain, the default), filling it and cropped (cover), or stretched; the
// rest is the far plane, and the guides take a strip of their own. The
// decoder is the oracle: it reads the depth back out of the stereogram.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "free_fixture.h"
#include "stereo/free_generator.h"
#include "stereo/reveal.h"
#include "support/case_name.h"

namespace {

using namespace stereo;

struct PlaceCase {
  const char* name;
  int width, height, depth_width, depth_height;
  Fit fit;
  Guides guides;
  int guide_size;
  DepthPlacement want;
};

// Proportions worked out by hand: 16:9 into A4 landscape (3508x2480) is
// 3508x1973 with 253 rows of far plane above and 254 below, or 4409x2480
// cropped.
const PlaceCase kPlaceCases[] = {
    {"contain wide into A4", 3508, 2480, 1920, 1080, Fit::kContain, Guides::kNone, 0, {0, 253, 3508, 1973}},
    {"contain tall into wide", 400, 100, 50, 100, Fit::kContain, Guides::kNone, 0, {175, 0, 50, 100}},
    {"contain same shape", 640, 360, 1920, 1080, Fit::kContain, Guides::kNone, 0, {0, 0, 640, 360}},
    {"cover wide into A4", 3508, 2480, 1920, 1080, Fit::kCover, Guides::kNone, 0, {-450, 0, 4409, 2480}},
    {"cover tall into wide", 400, 100, 50, 100, Fit::kCover, Guides::kNone, 0, {0, -350, 400, 800}},
    {"stretch", 3508, 2480, 1920, 1080, Fit::kStretch, Guides::kNone, 0, {0, 0, 3508, 2480}},
    // A 20-pixel guide in a strip of 26 rows: the map fills the other 174.
    {"stretch under top guides", 300, 200, 160, 90, Fit::kStretch, Guides::kTop, 20, {0, 26, 300, 174}},
    {"contain over bottom guides", 300, 200, 160, 90, Fit::kContain, Guides::kBottom, 20, {0, 2, 300, 169}},
    {"cover over bottom guides", 300, 200, 160, 90, Fit::kCover, Guides::kBottom, 20, {-4, 0, 309, 174}},
};

class FreePlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(FreePlacement, KeepsTheProportionsAsAsked) {
  const PlaceCase& c = GetParam();
  FreeParams p = freetest::params(c.width, c.height, 60, 45);
  p.fit = c.fit;
  p.guides = c.guides;
  p.guide_size = c.guide_size;
  ASSERT_TRUE(check_params(p));
  if (c.guides != Guides::kNone) {
    ASSERT_EQ(guide_band_height(p), 26);
  }
  const DepthPlacement got = depth_placement(p, c.depth_width, c.depth_height);
  EXPECT_EQ(got.x, c.want.x);
  EXPECT_EQ(got.y, c.want.y);
  EXPECT_EQ(got.width, c.want.width);
  EXPECT_EQ(got.height, c.want.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreePlacement, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return support::case_name(info.index, info.param.name); });

constexpr double kFar = 40, kNear = 30;
constexpr int kDepthW = 160, kDepthH = 90;

// A disc of radius 30 at the centre, nearest, on a ground half way out.
DepthField disc(bool inverted) {
  DepthField d{kDepthW, kDepthH, std::vector<float>(kDepthW * kDepthH)};
  for (int y = 0; y < kDepthH; ++y)
    for (int x = 0; x < kDepthW; ++x) {
      const double dx = x + 0.5 - kDepthW / 2.0, dy = y + 0.5 - kDepthH / 2.0;
      const float z = dx * dx + dy * dy < 30 * 30 ? 1.0f : 0.5f;
      d.depth[static_cast<std::size_t>(y) * kDepthW + x] = inverted ? 1 - z : z;
    }
  return d;
}

// What the decoder sees at a pixel: 2 the disc, 1 the ground, 0 the far
// plane, -1 nothing clear.
int decoded(const std::vector<float>& found, int width, int x, int y) {
  const double s = found[static_cast<std::size_t>(y) * width + x];
  if (std::abs(s - kNear) <= 1) return 2;
  if (std::abs(s - separation_at(kFar, kNear, 0.5)) <= 1) return 1;
  if (std::abs(s - kFar) <= 1) return 0;
  return -1;
}

struct FitCase {
  const char* name;
  Fit fit;
  bool invert;
  double disc_w, disc_h;  // the disc's decoded size in pixels
  int ground_top;         // first row of the ground on the centre column (0: none above)
};

// 160x90 into 300x240: contain scales by 1.875 (300x169 at row 35), cover
// by 2.667 (427x240), stretch by 1.875 across and 2.667 down.
const FitCase kFitCases[] = {
    {"contain", Fit::kContain, false, 112.5, 112.5, 35},
    {"contain inverted", Fit::kContain, true, 112.5, 112.5, 35},
    {"cover", Fit::kCover, false, 160, 160, 0},
    {"stretch", Fit::kStretch, false, 112.5, 160, 0},
};

class FreeFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(FreeFit, TheDecoderFindsTheDiscInItsShapeAndFarPlaneAround) {
  const FitCase& c = GetParam();
  const int w = 300, h = 240;
  FreeParams p = freetest::params(w, h, kFar, kNear);
  p.fit = c.fit;
  p.invert = c.invert;
  p.pattern = PatternKind::kColour;
  const RgbImage img = freetest::render(FreeGenerator(p, disc(c.invert)));
  const std::vector<float> found = reveal_separations(img, RevealParams{kNear, kFar});
  // The disc's extent through the centre, across and down (across the
  // decoder widens it by a few pixels where one eye sees past its edge).
  int across = 0, down = 0;
  for (int x = 0; x < w; ++x) across += decoded(found, w, x, h / 2) == 2;
  for (int y = 0; y < h; ++y) down += decoded(found, w, w / 2, y) == 2;
  EXPECT_NEAR(across, c.disc_w, 8);
  EXPECT_NEAR(down, c.disc_h, 4);
  // Above the map the far plane (contain), else the ground from the top.
  int far_rows = 0;
  for (int y = 2; y < h / 4; ++y) far_rows += decoded(found, w, w / 2, y) == 0;
  if (c.ground_top > 0) {
    EXPECT_NEAR(far_rows, c.ground_top - 2, 3);
    EXPECT_EQ(decoded(found, w, w / 2, c.ground_top + 3), 1);
  } else {
    EXPECT_EQ(far_rows, 0);
    EXPECT_EQ(decoded(found, w, w / 2, 3), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Fits, FreeFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return support::case_name(info.index, info.param.name); });

// The guides take a strip of their own: a near bar along the map's bottom
// edge, thinner than the strip, still shows above it, and the picture
// keeps its size.
TEST(FreeGuideStrip, TheMapsBottomShowsAboveTheGuides) {
  const int w = 300, h = 200;
  DepthField d = freetest::flat(kDepthW, kDepthH, 0.5f);
  for (int y = kDepthH - 8; y < kDepthH; ++y)
    for (int x = 0; x < kDepthW; ++x) d.depth[static_cast<std::size_t>(y) * kDepthW + x] = 1;
  FreeParams p = freetest::params(w, h, kFar, kNear);
  p.pattern = PatternKind::kColour;
  p.guides = Guides::kBottom;
  p.guide_size = 20;
  const int band = guide_band_height(p);
  ASSERT_EQ(band, 26);
  const FreeGenerator g(p, d);
  const RgbImage img = freetest::render(g);
  ASSERT_EQ(img.height, h);
  const std::vector<float> found = reveal_separations(img, RevealParams{kNear, kFar});
  // The strip: white but for the guides.
  for (int x = 0; x < w; ++x) {
    const std::uint8_t* px = img.rgb.data() + (static_cast<std::size_t>(h - 1) * w + x) * 3;
    EXPECT_EQ(px[0] + px[1] + px[2], 3 * 255) << x;
  }
  // The bar: the near plane on most of a row a few rows above the strip.
  int bar = 0;
  const int y = h - band - 6;
  for (int x = 30; x < w - 30; ++x) bar += decoded(found, w, x, y) == 2;
  EXPECT_GT(bar, (w - 60) * 9 / 10);
}

}  // namespace
