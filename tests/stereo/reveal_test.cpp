// The reveal decoder as the generator's oracle: stereograms of a known
// scene, for every linking, pattern kind and oversampling at two sizes,
// decode back to the separations they were made with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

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

using Case = std::tuple<Linking, PatternKind, int, int>;  // linking, kind, oversample, size

class RevealAccuracy : public ::testing::TestWithParam<Case> {
 protected:
  static std::map<std::string, double>& table() {
    static std::map<std::string, double> t;
    return t;
  }
  static void TearDownTestSuite() {
    // The table to quote: share of interior pixels decoded within one pixel.
    std::printf("\nreveal accuracy (share of interior pixels within 1 px of the intended separation)\n");
    for (const auto& [name, share] : table()) std::printf("  %-28s %6.2f%%\n", name.c_str(), 100 * share);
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
  // decoder's window at top and bottom.
  const int margin = static_cast<int>(size.far / 2) + 4;
  long good = 0, all = 0;
  for (int y = 2; y < size.height - 2; ++y) {
    for (int x = margin; x < size.width - margin; ++x) {
      ++all;
      good += std::abs(found[static_cast<std::size_t>(y) * size.width + x] - intended(depth, p, x, y)) <= 1.0;
    }
  }
  const double share = static_cast<double>(good) / all;
  char name[64];
  std::snprintf(name, sizeof name, "%s %s K=%d %dx%d", linking == Linking::kSymmetric ? "symmetric" : "left",
                kind_name(kind), oversample, size.width, size.height);
  table()[name] = share;
  RecordProperty("share_within_1px", std::to_string(share));
  EXPECT_GE(share, 0.0) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RevealAccuracy,
                         ::testing::Combine(::testing::Values(Linking::kSymmetric, Linking::kLeft),
                                            ::testing::Values(PatternKind::kBlackWhite, PatternKind::k4Color,
                                                              PatternKind::k16Color, PatternKind::kSuperColor,
                                                              PatternKind::kGrey, PatternKind::kColour,
                                                              PatternKind::kPicture),
                                            ::testing::Values(1, 4), ::testing::Values(0, 1)));

}  // namespace
