// One row's links at a depth step: hidden-surface removal links no pair
// that shows a point one eye cannot see, where left-to-right copying and
// linking without the removal do; and the exact visibility test keeps the
// links of visible points that the 1994 ray walk drops.
#include "stereo/free_linking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "stereo/free_generator.h"
#include "stereo/free_resample.h"

namespace {

using namespace stereo;
using namespace stereo::detail;

constexpr double kFar = 40, kNear = 30;
constexpr int kN = 240;

// Far ground with a near plateau over samples 90..149: an edge each way.
double depth(int i) {
  return i >= 90 && i < 150 ? 1.0 : 0.0;
}
double sep_of(int i) {
  return separation_at(kFar, kNear, depth(i));
}

std::vector<std::int32_t> row_seps() {
  std::vector<std::int32_t> s(kN);
  for (int i = 0; i < kN; ++i) s[i] = 2 * static_cast<std::int32_t>(std::lround(sep_of(i) * 128));
  return s;
}

// Whether an eye sees the scene point at sample c: walking its ray towards
// the eye, at t samples aside the ray is at the depth of separation
// sep(c) - 2t; a surface nearer than that blocks it.
bool seen(int c) {
  for (int t = 1; t < kN; ++t) {
    const double ray = sep_of(c) - 2 * t;
    if (ray < kNear) break;  // above the nearest plane
    if (c - t >= 0 && sep_of(c - t) < ray) return false;
    if (c + t < kN && sep_of(c + t) < ray) return false;
  }
  return true;
}

// The 1994 paper's test: the ray rises linearly, 2 (2 - mu z) / (mu E) per
// pixel in depth.
bool seen_1994(int c) {
  const double mu = 2 * (kFar - kNear) / (2 * kFar - kNear), e = 2 * kFar;
  const double z = depth(c);
  for (int t = 1;; ++t) {
    const double zt = z + 2 * (2 - mu * z) * t / (mu * e);
    if (zt >= 1) break;
    if ((c - t >= 0 && depth(c - t) >= zt) || (c + t < kN && depth(c + t) >= zt)) return false;
  }
  return true;
}

using Links = std::vector<std::pair<int, int>>;

// The pairs symmetric linking asked to be equal: point i's pair starts at
// anchor[i].
Links symmetric_links(const std::vector<int>& anchor) {
  Links links;
  for (int i = 0; i < kN; ++i)
    if (anchor[i] >= 0) links.emplace_back(anchor[i], anchor[i] + static_cast<int>(std::lround(sep_of(i))));
  return links;
}

// Left-to-right copying: sample i copied from source[i] for its own depth.
Links left_links(const std::vector<int>& source, const std::vector<int>& anchor) {
  Links links;
  for (int i = 0; i < kN; ++i)
    if (anchor[i] == i) links.emplace_back(source[i], i);
  return links;
}

// Links that show no visible scene point at their separation: a false
// link makes the eyes fuse a point that is not there (or not seen).
int false_links(const Links& links) {
  int bad = 0;
  for (const auto& [a, b] : links) {
    const int d = b - a, c = a + d / 2;
    const bool shows_c = std::abs(d - std::lround(sep_of(c))) <= 1 && seen(c);
    bad += !shows_c;
  }
  return bad;
}

TEST(FreeLinking, HiddenSurfaceRemovalMakesNoFalseLinksAtADepthStep) {
  const std::vector<std::int32_t> sep = row_seps();
  std::vector<int> same(kN), source(kN), anchor(kN);
  std::vector<std::uint8_t> visible(kN);

  const int made = link_symmetric(sep.data(), kN, false, true, same.data(), visible.data(), anchor.data());
  const Links kept = symmetric_links(anchor);
  ASSERT_EQ(static_cast<int>(kept.size()), made);
  const int with_removal = false_links(kept);
  link_symmetric(sep.data(), kN, false, false, same.data(), visible.data(), anchor.data());
  const int without_removal = false_links(symmetric_links(anchor));
  RowRandom random(1, 0, kLeftLinks);
  link_left(sep.data(), kN, static_cast<int>(kFar), random, source.data(), anchor.data());
  const int left = false_links(left_links(source, anchor));

  RecordProperty("false_links_symmetric", with_removal);
  RecordProperty("false_links_without_removal", without_removal);
  RecordProperty("false_links_left", left);
  std::printf("false links at the plateau's edges: symmetric %d, without removal %d, left %d\n", with_removal,
              without_removal, left);
  EXPECT_EQ(with_removal, 0);
  EXPECT_GT(without_removal, 0);
  EXPECT_GT(left, 0);
}

TEST(FreeLinking, KeepsTheLinksOfVisiblePointsThe1994TestDrops) {
  const std::vector<std::int32_t> sep = row_seps();
  std::vector<int> same(kN), anchor(kN);
  std::vector<std::uint8_t> visible(kN);
  link_symmetric(sep.data(), kN, false, true, same.data(), visible.data(), anchor.data());
  int ours = 0, paper = 0, wrong = 0;
  for (int c = 0; c < kN; ++c) {
    const int s = static_cast<int>(std::lround(sep_of(c)));
    if (c - s / 2 < 0 || c - s / 2 + s >= kN) continue;  // no pair inside the row
    const bool linked = anchor[c] >= 0;
    ours += linked;
    paper += seen_1994(c);
    wrong += linked != seen(c);
    EXPECT_TRUE(linked || !seen_1994(c)) << c;
  }
  std::printf("points linked: exact test %d, 1994 ray walk %d\n", ours, paper);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(ours, paper);
}

// Cross-eyed, nearer points have the larger separations; the removal still
// leaves no false link.
TEST(FreeLinking, CrossEyedRemovalSwapsTheEyes) {
  std::vector<std::int32_t> sep = row_seps();
  std::vector<std::int32_t> crossed(kN);
  for (int i = 0; i < kN; ++i)
    crossed[i] = 2 * static_cast<std::int32_t>(std::lround(separation_at(kFar, kNear, 1 - depth(i)) * 128));
  std::vector<int> same(kN), anchor(kN);
  std::vector<std::uint8_t> visible(kN);
  link_symmetric(crossed.data(), kN, true, true, same.data(), visible.data(), anchor.data());
  // The plateau, now at the far separation, is seen whole; the ground just
  // outside its edges is not.
  for (int c = 95; c < 145; ++c) EXPECT_GE(anchor[c], 0) << c;
  EXPECT_LT(anchor[150], 0);
  EXPECT_LT(anchor[89], 0);
  // Wall-eyed removal on the same separations would hide the plateau's edge instead.
  link_symmetric(crossed.data(), kN, false, true, same.data(), visible.data(), anchor.data());
  EXPECT_LT(anchor[90], 0);
}

}  // namespace

namespace {

// On a smooth surface that recedes going outward from the centre (both
// ways), every point is seen, and its pairs are spread over more samples
// than it has points: no sample but those of the strip round the centre,
// which seed the row, starts afresh, so a pattern picture shows no thin
// seams on it.
TEST(FreeLinking, NoFreshSamplesOnASmoothSurfaceBeyondTheCentre) {
  constexpr int n = 600, centre = n / 2;
  for (bool cross_eyed : {false, true}) {
    std::vector<std::int32_t> sep(n);
    for (int i = 0; i < n; ++i) {
      const double z = 1.0 - std::abs(i + 0.5 - centre) / centre;  // nearest at the centre
      sep[i] =
          2 * static_cast<std::int32_t>(std::lround(separation_at(60, 40, cross_eyed ? 1 - z : z) * 128));
    }
    std::vector<int> source(n);
    std::vector<std::uint8_t> visible(n);
    link_symmetric(sep.data(), n, cross_eyed, true, source.data(), visible.data());
    int fresh = 0;
    for (int i = 0; i < n; ++i)
      if (std::abs(i - centre) > 60 && i > 30 && i < n - 30) fresh += source[i] == i;
    EXPECT_EQ(fresh, 0) << (cross_eyed ? "cross-eyed" : "wall-eyed");
  }
}

}  // namespace
