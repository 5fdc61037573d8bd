// The relief box and ellipse: band levels from the outline to the middle,
// band sizes, clipping.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/geometry.h"
#include "tool_driver.h"
#include "tools/shapes.h"

namespace {

using namespace tooltest;
using tessaro::color;
using tessaro::height;

class ReliefTools : public ToolTest {
 protected:
  // The finishing button decides which of the tool's two levels lands in the middle: left puts the
  // foreground there, right the background. The closing release is part of the script, so the tool
  // has to consume it as well.
  void place(const Quad& q, int finish) {
    start_at(q.x0, q.y0, kLeft);
    pointer(q.x1, q.y1, kLeft);
    pointer(q.x1, q.y1, 0);
    pointer(q.x2, q.y2, 0);
    pointer(q.x2, q.y2, finish);
    pointer(q.x2, q.y2, 0);
  }
  // The halfway point gives the tool a movement with the button still down before the end point
  // arrives. The button picks the centre level, as in place().
  void drag(int ax, int ay, int ex, int ey, int button) {
    start_at(ax, ay, button);
    pointer((ax + ex) / 2, (ay + ey) / 2, button);
    pointer(ex, ey, button);
    pointer(ex, ey, 0);
  }
};

// The levels met along a row of the drawing area from x0 to x1, each
// distinct run once.
std::vector<int> levels_along_row(const Screen& s, int y, int x0, int x1) {
  std::vector<int> out;
  for (int x = x0; x <= x1; ++x) {
    // height turns the palette index read from the screen back into a level, the reverse of color.
    // Only neighbouring repeats are merged, so a level that comes back later is listed again and
    // breaks the comparison.
    const int level = height[area_pixel(s, x, y)];
    if (out.empty() || out.back() != level) out.push_back(level);
  }
  return out;
}

// Counts up or down with both ends included. The end test follows the push, so equal ends give a
// single element.
std::vector<int> steps(int from, int to) {
  std::vector<int> v;
  for (int l = from;; l += from < to ? 1 : -1) {
    v.push_back(l);
    if (l == to) break;
  }
  return v;
}

TEST_F(ReliefTools, BoxBandsStepFromTheOutlineToTheMiddle) {
  struct Case {
    int fg, bg, finish;
    std::vector<int> outward_in;
  };
  const Case cases[] = {
      {9, 9, kLeft, {9}},
      {15, 0, kLeft, steps(0, 15)},
      {15, 0, kRight, steps(15, 0)},
      {3, 7, kLeft, {7, 6, 5, 4, 3}},
      {3, 7, kRight, {3, 4, 5, 6, 7}},
  };
  tessaro::round = 0;
  for (const Case& c : cases) {
    // Level 1 is not the outline level in any of the cases, so a box drawn one pixel too wide
    // shows at x 49 or 451.
    fill_area(color[1]);
    tessaro::setdrawingviewport();
    // A 400 x 400 square: P0 (50, 30), P1 (450, 30), P2 (450, 430).
    place({50, 30, 450, 30, 450, 430}, c.finish);
    tessaro::Box3d(c.fg, c.bg);
    expect_script_used_up();
    const Screen s = snapshot();
    // Row 230 runs through the centre (250, 230), from the left edge inward. For 3 and 7 there are
    // five bands, and each step of 0.2 on the half width of 200 makes a band 40 pixels wide.
    EXPECT_EQ(levels_along_row(s, 230, 50, 250), c.outward_in)
        << c.fg << "/" << c.bg << " button " << c.finish;
    EXPECT_EQ(height[area_pixel(s, 49, 230)], 1) << "left of the box";
    EXPECT_EQ(height[area_pixel(s, 451, 230)], 1) << "right of the box";
  }
}

// A single band has factor 1 in the flat profile and 0.9999997 in the round one. That shrinks this
// shape by far less than a pixel, so after rounding both give the full outline.
TEST_F(ReliefTools, OneBandIsTheWholeParallelogramInBothProfiles) {
  for (int profile : {0, 1}) {
    tessaro::round = static_cast<std::int16_t>(profile);
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    place({100, 100, 220, 130, 250, 260}, kRight);
    tessaro::Box3d(11, 11);
    const Screen got = snapshot();
    // The fourth corner follows from the other three as P0 + P2 - P1: (100 + 250 - 220, 100 + 260
    // - 130) = (130, 230).
    const Screen want = reference([] { fillquadangle(100, 100, 220, 130, 250, 260, 130, 230, color[11]); });
    EXPECT_TRUE(same_area(got, want)) << "round " << profile;
  }
}

TEST_F(ReliefTools, ParallelogramOutsideTheAreaIsClippedAndCutTowardZero) {
  // P3 = (-40, 460): outside. With one band its corner is
  // trunc(-40 + 0.5) = -39, toward zero.
  tessaro::round = 0;
  place({10, 300, 100, 300, 50, 460}, kLeft);
  tessaro::Box3d(13, 13);
  const Screen got = snapshot();
  const Screen toward_zero =
      reference([] { fillquadangle(10, 300, 100, 300, 50, 460, -39, 460, color[13]); });
  // Rounding down would turn -39.5 into -40. The corner itself is out of sight, but it changes the
  // slope of the visible left edge.
  const Screen floored = reference([] { fillquadangle(10, 300, 100, 300, 50, 460, -40, 460, color[13]); });
  ASSERT_FALSE(same_area(toward_zero, floored)) << "the case must tell the two roundings apart";
  EXPECT_TRUE(same_area(got, toward_zero));
  // Nothing outside the drawing area was touched.
  const Screen start = reference([] {});
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < tessaro::kAreaLeft; ++x)
      ASSERT_EQ(got[static_cast<std::size_t>(y) * geometry::kScreenWidth + x],
                start[y * geometry::kScreenWidth + x])
          << x << "," << y;
}

// The press point is the centre and the distance dragged gives the radii, here 100 and 50. Each
// band scales both and rounds to nearest: round band 2 has factor 0.80874, so 80.87 becomes 81 and
// 40.44 becomes 40.
TEST_F(ReliefTools, EllipseBandRadii) {
  struct Case {
    int profile;
    std::vector<std::pair<int, int>> radii;
  };
  const Case cases[] = {
      {0, {{100, 50}, {80, 40}, {60, 30}, {40, 20}, {20, 10}}},
      {1, {{100, 50}, {95, 48}, {81, 40}, {59, 29}, {31, 15}}},
  };
  for (const Case& c : cases) {
    tessaro::round = static_cast<std::int16_t>(c.profile);
    // Dragging up and to the left must give the same radii as down and to the right, so the sign
    // of the distance may not matter.
    for (int mirrored : {0, 1}) {
      fill_area(color[7]);
      tessaro::setdrawingviewport();
      // Foreground 3, background 7, left button: outline 7 down to 3.
      drag(250, 200, mirrored ? 150 : 350, mirrored ? 150 : 250, kLeft);
      tessaro::Eli3d(3, 7);
      expect_script_used_up();
      const Screen got = snapshot();
      const Screen want = reference([&] {
        // Largest first: each smaller ellipse covers the middle of the one before and leaves only
        // a ring of it.
        for (std::size_t k = 0; k < c.radii.size(); ++k)
          filleli(250, 200, c.radii[k].first, c.radii[k].second, color[7 - k]);
      });
      EXPECT_TRUE(same_area(got, want)) << "round " << c.profile << " mirrored " << mirrored;
    }
  }
}

// All eight bands from 2 to 9 fall on the same spot, so the last one drawn, the centre level, is
// what remains.
TEST_F(ReliefTools, EllipseOfZeroRadiiEndsInTheCentreLevel) {
  drag(200, 200, 200, 200, kRight);
  tessaro::Eli3d(2, 9);  // right button: centre level 9
  const Screen got = snapshot();
  const Screen want = reference([] {
    for (int level = 2; level <= 9; ++level) filleli(200, 200, 0, 0, color[level]);
  });
  EXPECT_TRUE(same_area(got, want));
  EXPECT_EQ(height[area_pixel(got, 200, 200)], 9);
}

TEST_F(ReliefTools, EscapeDrawsNoRelief) {
  // The area starts in level 7 while the ramp would run between 0 and 15, so drawn bands would
  // show.
  const Screen before = snapshot();
  start_at(200, 200, kLeft);
  pointer(260, 240, kLeft);
  key(27);
  pointer(260, 240, 0);
  tessaro::Eli3d(15, 0);
  EXPECT_TRUE(same_area(snapshot(), before));
  // For the box, ESC comes after the finishing press but before its release, and must still
  // cancel.
  start_at(100, 100, kLeft);
  pointer(200, 100, kLeft);
  pointer(200, 100, 0);
  pointer(200, 200, 0);
  pointer(200, 200, kLeft);
  key(27);
  pointer(200, 200, 0);
  tessaro::Box3d(15, 0);
  EXPECT_TRUE(same_area(snapshot(), before));
  expect_script_used_up();
}

}  // namespace
