// The undo history on pictures in memory: exact pictures back and forth,
// and its memory bound with the worst pictures there are.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/undo.h"
#include "geometry/geometry.h"

namespace tessaro {
namespace {

using Picture = std::vector<std::uint8_t>;
constexpr int kW = geometry::kAreaWidth, kH = geometry::kAreaHeight;

Picture noise(std::mt19937& rng) {
  Picture p(kW * kH);
  for (auto& v : p) v = static_cast<std::uint8_t>(rng() & 15);
  return p;
}

Picture current(const UndoHistory& h) {
  return Picture(h.current(), h.current() + kW * kH);
}

TEST(UndoHistory, GivesBackEachPictureExactly) {
  std::mt19937 rng(7);
  std::vector<Picture> pics{Picture(kW * kH, 9)};
  UndoHistory h;
  h.reset(pics[0].data());
  // Small changes at the corners, a band, the whole area in noise.
  auto next = pics.back();
  next[0] = 3;
  pics.push_back(next);
  next[kW * kH - 1] = 12;
  pics.push_back(next);
  for (int y = 100; y < 140; ++y)
    for (int x = 0; x < kW; ++x) next[y * kW + x] = static_cast<std::uint8_t>(x % 16);
  pics.push_back(next);
  pics.push_back(noise(rng));
  for (std::size_t i = 1; i < pics.size(); ++i) ASSERT_TRUE(h.record(pics[i].data()));
  EXPECT_FALSE(h.record(pics.back().data()));  // nothing changed: no step
  for (std::size_t i = pics.size() - 1; i-- > 0;) {
    ASSERT_TRUE(h.undo());
    ASSERT_EQ(current(h), pics[i]) << "undo to " << i;
  }
  EXPECT_FALSE(h.undo());
  for (std::size_t i = 1; i < pics.size(); ++i) {
    ASSERT_TRUE(h.redo());
    ASSERT_EQ(current(h), pics[i]) << "redo to " << i;
  }
  EXPECT_FALSE(h.redo());
}

TEST(UndoHistory, TheRectangleCoversTheChange) {
  Picture p(kW * kH, 0);
  UndoHistory h;
  h.reset(p.data());
  p[10 * kW + 20] = 5;
  p[30 * kW + 4] = 6;
  ASSERT_TRUE(h.record(p.data()));
  auto r = h.undo();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->x, 4);
  EXPECT_EQ(r->y, 10);
  EXPECT_EQ(r->w, 17);
  EXPECT_EQ(r->h, 21);
}

// Pictures of noise do not compress: every step is as large as a step can
// be, and the limit still keeps more than 100 of them.
TEST(UndoHistory, KeepsAtLeastAHundredStepsWithinItsBound) {
  std::mt19937 rng(1);
  UndoHistory h;
  Picture first = noise(rng);
  h.reset(first.data());
  std::vector<Picture> last;
  for (int i = 0; i < 160; ++i) {
    Picture p = noise(rng);
    ASSERT_TRUE(h.record(p.data()));
    last.push_back(std::move(p));
    ASSERT_LE(h.bytes(), UndoHistory::kMaxBytes);
  }
  EXPECT_GE(h.undo_steps(), 100u);
  EXPECT_LT(h.undo_steps(), 160u);  // the oldest went
  // The last hundred are all there, exactly.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(h.undo());
    ASSERT_EQ(current(h), last[last.size() - 2 - i]) << i;
  }
}

TEST(UndoHistory, SmallChangesCostLittleAndTheCountIsBounded) {
  Picture p(kW * kH, 9);
  UndoHistory h;
  h.reset(p.data());
  for (std::size_t i = 0; i < UndoHistory::kMaxSteps + 50; ++i) {
    // A 40 x 30 box of one level.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) p[(y + i % 400) * kW + x + 100] = static_cast<std::uint8_t>(i % 7);
    ASSERT_TRUE(h.record(p.data()));
  }
  EXPECT_EQ(h.undo_steps(), UndoHistory::kMaxSteps);
  EXPECT_LT(h.bytes(), UndoHistory::kMaxSteps * 1000);
}

TEST(UndoHistory, ANewStepDropsWhatCouldBeRedone) {
  Picture a(kW * kH, 1), b(kW * kH, 2), c(kW * kH, 3);
  UndoHistory h;
  h.reset(a.data());
  h.record(b.data());
  h.undo();
  EXPECT_EQ(h.redo_steps(), 1u);
  h.record(c.data());
  EXPECT_EQ(h.redo_steps(), 0u);
  EXPECT_FALSE(h.redo());
  h.undo();
  EXPECT_EQ(current(h), a);
}

}  // namespace
}  // namespace tessaro
