// The live view's stereogram: it shows the picture's depth, leaves the
// picture and OKAY's random sequence alone, and a change of the picture
// changes only the rows that show it.
#include "stereo/live_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "stereo/generator.h"
#include "stereo/kind_name.h"
#include "stereo/random.h"
#include "support/depth_decode.h"
#include "workspace/palette.h"

namespace tessaro {
namespace {

using Picture = std::vector<std::uint8_t>;

constexpr int kOut = 13;  // an output row shows the depth row 13 above it

// Drawing area at the background level, a box (x1, y1)-(x2, y2) at `level`.
Picture box_picture(int background, int level, int x1 = 200, int y1 = 100, int x2 = 400, int y2 = 300) {
  Picture p(640 * 480, 9);
  for (int y = 2; y <= 466; ++y) {
    for (int x = 66; x <= 637; ++x) {
      bool in = x >= x1 && x <= x2 && y >= y1 && y <= y2;
      p[y * 640 + x] = static_cast<std::uint8_t>(color[in ? level : background]);
    }
  }
  return p;
}

Picture live(const Picture& in, int kindoffset = kKindBlackWhite, int inv = 0, int background = 7) {
  Picture out(640 * 480, 0xEE);
  live_stereogram(in.data(), kindoffset, inv, 50, background, out.data());
  return out;
}

struct KindCase {
  int kindoffset;
  int invert;
};

class LiveKinds : public ::testing::TestWithParam<KindCase> {};

// Inside the box, away from its edges, the rows repeat at the box's level;
// left of it at the background's. The kinds differ only in their dots.
TEST_P(LiveKinds, DecodesToThePicturesDepth) {
  const KindCase& c = GetParam();
  const int background = 3, level = 12;
  Picture out = live(box_picture(background, level), c.kindoffset, c.invert, background);
  const int want_box = c.invert ? 15 - level : level;
  const int want_back = c.invert ? 15 - background : background;
  for (int y : {120, 200, 280}) {
    EXPECT_EQ(support::decoded_level(out.data(), 330, y + kOut), want_box) << "row " << y;
    EXPECT_EQ(support::decoded_level(out.data(), 150, y + kOut), want_back) << "row " << y;
  }
  EXPECT_EQ(support::decoded_level(out.data(), 330, 50 + kOut), want_back);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LiveKinds,
                         ::testing::Values(KindCase{kKindBlackWhite, 0}, KindCase{kKind4Color, 0},
                                           KindCase{kKind16Color, 0}, KindCase{kKindSuperColor, 0},
                                           KindCase{kKindBlackWhite, 1}),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           return stereotest::kind_name(info.param.kindoffset) +
                                  (info.param.invert ? "Inverted" : "");
                         });

TEST(LiveView, LeavesThePictureAndTheRandomSequenceAlone) {
  Picture in = box_picture(7, 15);
  const Picture copy = in;
  rds_state = 123456789u;
  Picture a = live(in);
  EXPECT_EQ(rds_state, 123456789u);
  EXPECT_EQ(in, copy);
  // The same picture gives the same view whatever OKAY drew before.
  rds_state = 42;
  EXPECT_EQ(live(in), a);
  EXPECT_EQ(rds_state, 42u);
}

TEST(LiveView, MatchesTheGeneratorsFrameAndTopBand) {
  Picture in = box_picture(7, 10);
  Picture out = live(in);
  RdsPicture ref;
  std::memcpy(ref, in.data(), sizeof ref);
  rds_state = 1;
  compute_stereogram(ref, {kKindBlackWhite, 0, 50, 7}, rds_state);
  // The strip comes from the same start as a first OKAY; the top band and
  // the frame are the generator's.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 66; ++x) ASSERT_EQ(out[y * 640 + x], ref[y][x]) << x << "," << y;
  }
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(out[y * 640 + x], ref[y][x]) << x << "," << y;
  }
}

// Painting a few rows changes those rows of the view and no others, so
// what did not change stays still while one paints.
TEST(LiveView, AChangeMovesOnlyTheRowsThatShowIt) {
  Picture before = box_picture(7, 15);
  Picture after = before;
  for (int y = 150; y <= 160; ++y) {
    for (int x = 420; x <= 500; ++x) after[y * 640 + x] = static_cast<std::uint8_t>(color[2]);
  }
  Picture a = live(before), b = live(after);
  for (int y = 15; y < 480; ++y) {
    const bool changed_row = y - kOut >= 150 && y - kOut <= 160;
    const bool same = std::memcmp(&a[y * 640], &b[y * 640], 640) == 0;
    EXPECT_EQ(same, !changed_row) << "row " << y;
  }
  EXPECT_EQ(support::decoded_level(b.data(), 470, 155 + kOut), 2);
}

}  // namespace
}  // namespace tessaro
