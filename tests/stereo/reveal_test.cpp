// The reveal decoder as the generator's oracle: stereograms of a known
// scene, for every linking, pattern kind and oversampling at two sizes,
// decode back to the separations they were made with.
#include "stereo/reveal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "free_fixture.h"
#include "stereo/free_generator.h"

namespace {

using namespace stereo;

struct Size {
  int width, height;
  double far, near;
};
// A small picture and a larger one of another aspect, odd sizes.
constexpr Size kSizes[] = {{401, 241, 60, 45}, {803, 451, 110, 82}};

const char* kind_name(PatternKind k) {
  switch (k) {
    case PatternKind::kBlackWhite:
      return "bw";
    case PatternKind::k4Color:
      return "4";
    case PatternKind::k16Color:
      return "16";
    case PatternKind::kSuperColor:
      return "super";
    case PatternKind::kGrey:
      return "grey";
    case PatternKind::kColour:
      return "colour";
    case PatternKind::kPicture:
      return "picture";
  }
  return "?";
}

// The separation pixel x of the picture is meant to decode to: symmetric
// linking centres each pair on its scene point; left linking copies from
// the scene point's own column, so the pair's centre lies half a
// separation to the left of the depth it shows.
double intended(const DepthField& d, const FreeParams& p, int x, int y) {
  const auto sep = [&](double cx) {
    const int xi = std::clamp(static_cast<int>(std::lround(cx)), 0, d.width - 1);
    return separation_at(p.far_separation, p.near_separation,
                         d.depth[static_cast<std::size_t>(y) * d.width + xi]);
  };
  if (p.linking == Linking::kSymmetric) return sep(x);
  double s = sep(x + p.far_separation / 2);
  s = sep(x + s / 2);
  return sep(x + s / 2);
}

// Thresholds a little under the worst cases measured: 96.5% of all
// interior pixels (left linking, black and white: its random copies at
// steps away from the viewer match nothing) and 98.1% clear of the edges
// (Super Color at oversample 4: runs of one thread colour, blurred, fit
// several separations; the rest of the misses sit on the dome's steep rim).
constexpr double kLeast = 0.95, kLeastClear = 0.975;

using Case = std::tuple<Linking, PatternKind, int, int>;  // linking, kind, oversample, size

class RevealAccuracy : public ::testing::TestWithParam<Case> {
 protected:
  static std::map<std::string, std::pair<double, double>>& table() {
    static std::map<std::string, std::pair<double, double>> t;
    return t;
  }
  static void TearDownTestSuite() {
    // The table to quote: share of interior pixels decoded within one pixel.
    std::printf("\nreveal: share of interior pixels within 1 px of the intended separation\n");
    std::printf("  %-30s %8s %14s\n", "case", "all", "clear of edges");
    for (const auto& [name, share] : table())
      std::printf("  %-30s %7.2f%% %13.2f%%\n", name.c_str(), 100 * share.first, 100 * share.second);
  }
};

TEST_P(RevealAccuracy, DecodesTheSeparationsItWasMadeWith) {
  const auto [linking, kind, oversample, size_index] = GetParam();
  const Size& size = kSizes[size_index];
  const DepthField depth = freetest::scene(size.width, size.height);
  const RgbImage pic = freetest::test_picture(37, 29);
  FreeParams p = freetest::params(size.width, size.height, size.far, size.near);
  p.linking = linking;
  p.pattern = kind;
  p.oversample = oversample;
  p.seed = 11;
  if (kind == PatternKind::kPicture) p.pattern_image = &pic;
  const RgbImage img = freetest::render(FreeGenerator(p, depth));
  RevealParams r;
  r.min_separation = size.near;
  r.max_separation = size.far;
  const std::vector<float> found = reveal_separations(img, r);
  ASSERT_EQ(found.size(), img.rgb.size() / 3);
  // Away from the borders: half a far separation at the sides, the
  // decoder's window at top and bottom. Apart from that share, the share
  // of pixels clear of depth edges (no jump of more than a pixel of
  // separation within half a far separation and a row): where one eye sees
  // what the other cannot, there is no pair to find.
  const int margin = static_cast<int>(size.far / 2) + 4;
  std::vector<std::uint8_t> near_edge(img.rgb.size() / 3, 0);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 1; x < size.width; ++x) {
      if (std::abs(intended(depth, p, x, y) - intended(depth, p, x - 1, y)) <= 1.0) continue;
      for (int yy = std::max(0, y - 1); yy <= std::min(size.height - 1, y + 1); ++yy)
        for (int xx = std::max(0, x - margin); xx <= std::min(size.width - 1, x + margin); ++xx)
          near_edge[static_cast<std::size_t>(yy) * size.width + xx] = 1;
    }
  }
  long good = 0, all = 0, clear_good = 0, clear = 0;
  for (int y = 2; y < size.height - 2; ++y) {
    for (int x = margin; x < size.width - margin; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * size.width + x;
      const bool ok = std::abs(found[i] - intended(depth, p, x, y)) <= 1.0;
      ++all;
      good += ok;
      if (near_edge[i]) continue;
      ++clear;
      clear_good += ok;
    }
  }
  const double share = static_cast<double>(good) / all, clear_share = static_cast<double>(clear_good) / clear;
  char name[64];
  std::snprintf(name, sizeof name, "%s %s K=%d %dx%d", linking == Linking::kSymmetric ? "symmetric" : "left",
                kind_name(kind), oversample, size.width, size.height);
  table()[name] = {share, clear_share};
  RecordProperty("share_within_1px", std::to_string(share));
  RecordProperty("share_clear_of_edges", std::to_string(clear_share));
  EXPECT_GE(share, kLeast) << name;
  EXPECT_GE(clear_share, kLeastClear) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RevealAccuracy,
                         ::testing::Combine(::testing::Values(Linking::kSymmetric, Linking::kLeft),
                                            ::testing::Values(PatternKind::kBlackWhite, PatternKind::k4Color,
                                                              PatternKind::k16Color, PatternKind::kSuperColor,
                                                              PatternKind::kGrey, PatternKind::kColour,
                                                              PatternKind::kPicture),
                                            ::testing::Values(1, 4), ::testing::Values(0, 1)));

// The share of interior pixels of `found` within a pixel of the scene's
// separations (symmetric linking).
double share_right(const std::vector<float>& found, const DepthField& d, double far, double near) {
  long good = 0, all = 0;
  const int margin = static_cast<int>(far / 2) + 4;
  for (int y = 2; y < d.height - 2; ++y) {
    for (int x = margin; x < d.width - margin; ++x) {
      const double s = separation_at(far, near, d.depth[static_cast<std::size_t>(y) * d.width + x]);
      good += std::abs(found[static_cast<std::size_t>(y) * d.width + x] - s) <= 1.0;
      ++all;
    }
  }
  return static_cast<double>(good) / all;
}

RgbImage scene_stereogram(int w, int h, double far, double near, bool cross_eyed = false,
                          PatternKind kind = PatternKind::k16Color) {
  FreeParams p = freetest::params(w, h, far, near);
  p.pattern = kind;
  p.cross_eyed = cross_eyed;
  return freetest::render(FreeGenerator(p, freetest::scene(w, h)));
}

// The oracle tells stereograms apart: another scene's picture does not
// decode to this scene.
TEST(Reveal, AnotherScenesStereogramDoesNotMatch) {
  FreeParams p = freetest::params(401, 241, 60, 45);
  p.pattern = PatternKind::k16Color;
  const RgbImage flat = freetest::render(FreeGenerator(p, freetest::flat(401, 241, 0.5f)));
  const std::vector<float> found = reveal_separations(flat, RevealParams{45, 60});
  EXPECT_LT(share_right(found, freetest::scene(401, 241), 60, 45), 0.5);
}

// Cross-eyed stereograms decode to the reversed depth unless the decoder
// is told, and to the scene when it is.
TEST(Reveal, CrossEyedReversesTheDecodedDepth) {
  const DepthField scene = freetest::scene(401, 241);
  const RgbImage img = scene_stereogram(401, 241, 60, 45, true);
  RevealParams r{45, 60};
  const DepthField wall = reveal_depth(img, r);
  r.cross_eyed = true;
  const DepthField cross = reveal_depth(img, r);
  long reversed = 0, right = 0, all = 0;
  for (int y = 2; y < 239; ++y) {
    for (int x = 40; x < 361; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 401 + x;
      // Within the depth of one pixel of separation.
      reversed += std::abs(wall.depth[i] - (1 - scene.depth[i])) < 0.07;
      right += std::abs(cross.depth[i] - scene.depth[i]) < 0.07;
      ++all;
    }
  }
  EXPECT_GT(static_cast<double>(reversed) / all, 0.95);
  EXPECT_GT(static_cast<double>(right) / all, 0.95);
}

// Without hints the range comes from the picture's repeats.
TEST(Reveal, GuessesTheSeparationRange) {
  for (const Size& size : kSizes) {
    for (PatternKind kind : {PatternKind::k16Color, PatternKind::kBlackWhite}) {
      const RgbImage img = scene_stereogram(size.width, size.height, size.far, size.near, false, kind);
      const Separations guess = reveal_range(img, RevealParams{});
      EXPECT_NEAR(guess.far_px, size.far, 2) << size.width << kind_name(kind);
      EXPECT_NEAR(guess.near_px, size.near, 4) << size.width << kind_name(kind);
    }
    const RgbImage img = scene_stereogram(size.width, size.height, size.far, size.near);
    const std::vector<float> found = reveal_separations(img, RevealParams{});
    EXPECT_GT(share_right(found, freetest::scene(size.width, size.height), size.far, size.near), kLeast);
  }
  // Noise has no repeats to find.
  const RgbImage noise = freetest::test_picture(300, 100);
  const Separations none = reveal_range(noise, RevealParams{});
  EXPECT_TRUE(none.far_px == 0 || none.far_px - none.near_px < 3) << none.far_px << " " << none.near_px;
}

// A disc on a ground half way out, with far rows above and below: three
// separations only, so that a scene of whole multiples of them is easy to
// take for it.
DepthField disc_scene(int w, int h) {
  DepthField d = freetest::flat(w, h);
  const int map_h = w * 9 / 16, top = (h - map_h) / 2;
  for (int y = top; y < top + map_h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5) / w - 0.5, dy = ((y - top + 0.5) / map_h - 0.5) * 9 / 16;
      d.depth[static_cast<std::size_t>(y) * w + x] = dx * dx + dy * dy < 0.1875 * 0.1875 ? 1.0f : 0.5f;
    }
  }
  return d;
}

using GuessCase = std::tuple<bool, PatternKind, int>;  // disc scene, kind, oversample

class RevealGuess : public ::testing::TestWithParam<GuessCase> {};

// Oversampled stereograms separate their pairs by fractions of a pixel and
// repeat whole only at a multiple of that: the guess still finds the
// scene's range, decodes it as well as the hints do, accepts the right
// hints and matches clearly.
TEST_P(RevealGuess, FindsTheRangeAtAnyOversampling) {
  const auto [disc, kind, oversample] = GetParam();
  const int w = 300, h = 200;
  const double far = 40, near = 30;
  const DepthField depth = disc ? disc_scene(w, h) : freetest::scene(w, h);
  const RgbImage pic = freetest::test_picture(37, 29);
  FreeParams p = freetest::params(w, h, far, near);
  p.pattern = kind;
  p.oversample = oversample;
  p.seed = 11;
  if (kind == PatternKind::kPicture) p.pattern_image = &pic;
  const RgbImage img = freetest::render(FreeGenerator(p, depth));
  const std::string name =
      std::string(disc ? "disc " : "scene ") + kind_name(kind) + " K=" + std::to_string(oversample);

  const Separations guess = reveal_range(img, RevealParams{});
  EXPECT_NEAR(guess.far_px, far, 1.5) << name;
  EXPECT_NEAR(guess.near_px, separation_at(far, near, disc ? 1.0 : 0.9), 2) << name;
  // The guess as hints: the unhinted decode, without guessing again.
  EXPECT_GT(share_right(reveal_separations(img, RevealParams{guess.near_px, guess.far_px}), depth, far, near),
            kLeast)
      << name;
  const auto hinted = plan_reveal(img, RevealParams{near, far});
  ASSERT_TRUE(hinted) << name << ": " << hinted.error().message();
  // Measured 74 % and more here (oversample 2 the least), 97 % and more
  // without oversampling.
  EXPECT_GT(reveal_rows(img, *hinted, [](int, const float*) {}).confidence(), 0.6) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RevealGuess,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(PatternKind::kBlackWhite, PatternKind::kColour,
                                                              PatternKind::kPicture),
                                            ::testing::Values(1, 2, 3, 4)));

// A smooth picture pattern (a sky with flat clouds) repeats, allowing
// half a pixel, at any short distance: that is not taken for the part of
// a repeat between whole pixels.
TEST(Reveal, SmoothPatternsAreNotTakenForAShortRepeat) {
  RgbImage sky{120, 100, std::vector<std::uint8_t>(120u * 100 * 3)};
  const double clouds[][3] = {{20, 30, 14}, {70, 15, 20}, {100, 70, 12},
                              {45, 80, 18}, {5, 90, 10},  {110, 20, 9}};
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 120; ++x) {
      double cloud = 0;  // 1 inside a cloud, with a soft edge
      for (const auto& c : clouds) cloud += std::clamp((c[2] - std::hypot(x - c[0], y - c[1])) / 4, 0.0, 1.0);
      cloud = std::min(1.0, cloud);
      std::uint8_t* px = sky.rgb.data() + (static_cast<std::size_t>(y) * 120 + x) * 3;
      px[0] = static_cast<std::uint8_t>(60 + y + (180 - y) * cloud);
      px[1] = static_cast<std::uint8_t>(120 + y / 2 + (120 - y / 2) * cloud);
      px[2] = static_cast<std::uint8_t>(230 + 15 * cloud);
    }
  }
  FreeParams p = freetest::params(300, 200, 40, 30);
  p.pattern = PatternKind::kPicture;
  p.pattern_image = &sky;
  const RgbImage img = freetest::render(FreeGenerator(p, freetest::scene(300, 200)));
  const Separations guess = reveal_range(img, RevealParams{});
  EXPECT_NEAR(guess.far_px, 40, 1.5);
  EXPECT_NEAR(guess.near_px, 31, 2);
}

TEST(Reveal, SameResultOnAnyNumberOfThreads) {
  const RgbImage img = scene_stereogram(401, 241, 60, 45);
  RevealParams r{45, 60};
  const std::vector<float> one = reveal_separations(img, r);
  for (int threads : {2, 7, 0}) {
    r.threads = threads;
    EXPECT_EQ(reveal_separations(img, r), one) << threads;
  }
}

// The anaglyph shows the far ground with no disparity and the plateau
// shifted right in red and left in cyan.
TEST(Reveal, AnaglyphShiftsNearerPointsApart) {
  const RgbImage img = scene_stereogram(401, 241, 60, 45);
  const RgbImage a = reveal_anaglyph(img, RevealParams{45, 60});
  ASSERT_EQ(a.width, 401);
  ASSERT_EQ(a.rgb.size(), img.rgb.size());
  const auto px = [&](int x, int y, int c) { return a.rgb[(static_cast<std::size_t>(y) * 401 + x) * 3 + c]; };
  // Far ground (left of the dome, top rows): red and cyan agree.
  EXPECT_EQ(px(40, 10, 0), px(40, 10, 1));
  EXPECT_EQ(px(40, 10, 1), px(40, 10, 2));
  // The plateau (0.65..0.85 of the width) is bright; its left edge moves
  // right in red, left in cyan.
  const int y = 120;
  int red_edge = -1, cyan_edge = -1;
  for (int x = 220; x < 300; ++x) {
    if (red_edge < 0 && px(x, y, 0) > 150) red_edge = x;
    if (cyan_edge < 0 && px(x, y, 1) > 150) cyan_edge = x;
  }
  ASSERT_GE(red_edge, 0);
  ASSERT_GE(cyan_edge, 0);
  EXPECT_GT(red_edge, cyan_edge);
}

TEST(Reveal, CheckRejectsBadPicturesAndHints) {
  const RgbImage ok = scene_stereogram(200, 50, 40, 30);
  EXPECT_TRUE(check_reveal(ok, RevealParams{}));
  EXPECT_TRUE(check_reveal(ok, RevealParams{30, 40}));
  const RevealParams bad[] = {{40, 30}, {0, 40}, {30, 200}, {30, 1e9}, {-1, 40}, {NAN, 40}};
  for (const RevealParams& r : bad)
    EXPECT_FALSE(check_reveal(ok, r)) << r.min_separation << " " << r.max_separation;
  EXPECT_FALSE(check_reveal(RgbImage{}, RevealParams{}));
  EXPECT_FALSE(check_reveal(RgbImage{10, 10, std::vector<std::uint8_t>(5)}, RevealParams{}));
  // A range too wide to be checked first is cut, not a hang or a huge buffer.
  const RgbImage wide = scene_stereogram(1200, 8, 60, 45);
  EXPECT_FALSE(check_reveal(wide, RevealParams{10, 600}));
  const std::vector<float> found = reveal_separations(wide, RevealParams{1, 1100});
  EXPECT_EQ(found.size(), 1200u * 8);
}

// Pixels nearer the left and right borders than half the far separation
// have no whole pair: they take the depth beside them, not a wrong match.
TEST(Reveal, BordersTakeTheDepthBesideThem) {
  const DepthField scene = freetest::scene(401, 241);
  const RgbImage img = scene_stereogram(401, 241, 60, 45);
  for (const RevealParams& r : {RevealParams{45, 60}, RevealParams{}}) {
    const DepthField d = reveal_depth(img, r);
    long right = 0, all = 0;
    for (int y = 2; y < 239; ++y) {
      for (int x : {0, 5, 15, 25, 375, 385, 395, 400}) {
        const std::size_t i = static_cast<std::size_t>(y) * 401 + x;
        right += std::abs(d.depth[i] - scene.depth[i]) < 0.1;
        ++all;
      }
    }
    EXPECT_GT(static_cast<double>(right) / all, 0.95) << r.max_separation;
  }
}

// The guide strip matches nothing: its rows take the depth of the scene's
// first and last rows instead of showing as a bar.
TEST(Reveal, GuideStripsAreLeftOut) {
  for (Guides g : {Guides::kTop, Guides::kBottom}) {
    FreeParams p = freetest::params(401, 241, 60, 45);
    p.pattern = PatternKind::k16Color;
    p.guides = g;
    const RgbImage img = freetest::render(FreeGenerator(p, freetest::scene(401, 241)));
    const int band = guide_band_height(p);
    ASSERT_GT(band, 4);
    const DepthField d = reveal_depth(img, RevealParams{45, 60});
    const int strip = g == Guides::kTop ? 0 : 241 - band;
    const int beside = g == Guides::kTop ? band + 2 : 241 - band - 3;
    const auto row = [&](int y) {
      return std::vector<float>(d.depth.begin() + static_cast<std::ptrdiff_t>(y) * 401,
                                d.depth.begin() + static_cast<std::ptrdiff_t>(y + 1) * 401);
    };
    // Every row of the strip is one row of the scene next to it: the
    // ground's ramp, not a black or white bar.
    for (int y = strip + 1; y < strip + band - 1; ++y) {
      const std::vector<float> r = row(y);
      double diff = 0;
      for (int x = 40; x < 361; ++x)
        diff += std::abs(r[static_cast<std::size_t>(x)] - row(beside)[static_cast<std::size_t>(x)]);
      EXPECT_LT(diff / 321, 0.05) << (g == Guides::kTop ? "top " : "bottom ") << y;
    }
  }
}

// The share of clearly matched pixels tells a stereogram from a picture
// that is none, with or without separations given.
TEST(Reveal, ConfidenceTellsStereogramsFromOtherPictures) {
  const RgbImage img = scene_stereogram(401, 241, 60, 45);
  const RgbImage noise = freetest::test_picture(401, 241);
  for (const RevealParams& r : {RevealParams{45, 60}, RevealParams{}}) {
    const auto plan = plan_reveal(img, r);
    ASSERT_TRUE(plan) << plan.error().message();
    const RevealStats stats = reveal_rows(img, *plan, [](int, const float*) {});
    EXPECT_GT(stats.confidence(), 0.9);
  }
  const auto none = plan_reveal(noise, RevealParams{});
  ASSERT_FALSE(none);
  EXPECT_NE(none.error().message().find("no stereogram"), std::string::npos) << none.error().message();
  const auto hinted = plan_reveal(noise, RevealParams{45, 60});
  ASSERT_TRUE(hinted);
  EXPECT_LT(reveal_rows(noise, *hinted, [](int, const float*) {}).confidence(), kLeastRevealConfidence);
}

// Separations meant for another picture that fit a multiple of this one's
// repeat are refused with the repeat it has.
TEST(Reveal, SeparationsThatDoNotFitAreRefused) {
  const RgbImage img = scene_stereogram(401, 241, 60, 45);
  for (const RevealParams& r : {RevealParams{110, 130}, RevealParams{15, 25}}) {
    const auto plan = plan_reveal(img, r);
    ASSERT_FALSE(plan) << r.max_separation;
    EXPECT_NE(plan.error().message().find("--separation=60,"), std::string::npos) << plan.error().message();
  }
}

// Pictures with no pixels or inconsistent sizes give empty results.
TEST(Reveal, MalformedPicturesGiveNothing) {
  const RgbImage bad{10, 10, std::vector<std::uint8_t>(5)};
  EXPECT_TRUE(reveal_separations(bad, RevealParams{}).empty());
  EXPECT_EQ(reveal_depth(bad, RevealParams{}).width, 0);
  EXPECT_TRUE(reveal_anaglyph(RgbImage{}, RevealParams{}).rgb.empty());
}

}  // namespace
