// The relief polygon: corners, then a peak clicked or the corners' mean.
#include <gtest/gtest.h>

#include <vector>

#include "tool_driver.h"

namespace {

using namespace tooltest;
using tessaro::color;
using tessaro::height;

class ReliefPolygon : public ToolTest {
 protected:
  // Press at the first corner, click the others with `button`, then a key.
  void corners(const std::vector<std::pair<int, int>>& c, int button) {
    start_at(c[0].first, c[0].second, button);
    pointer(c[0].first, c[0].second, 0);
    for (std::size_t i = 1; i < c.size(); ++i) {
      pointer(c[i].first, c[i].second, 0);
      click(c[i].first, c[i].second, button);
    }
    key('x');
  }
};

const std::vector<std::pair<int, int>> kTriangle{{100, 100}, {300, 100}, {200, 300}};
const std::vector<std::pair<int, int>> kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST_F(ReliefPolygon, TriangleGradedTowardItsMean) {
  // Mean (200, 166.67). Left clicks: outline 7, centre 3.
  tessaro::round = 0;
  corners(kTriangle, kLeft);
  key('m');
  tessaro::Poly3d(3, 7);
  expect_script_used_up();
  const Screen s = snapshot();
  EXPECT_EQ(height[area_pixel(s, 200, 167)], 3);
  // Down the middle from the top edge to the peak: 7, 6, 5, 4, 3.
  std::vector<int> seen;
  for (int y = 100; y <= 167; ++y) {
    const int level = height[area_pixel(s, 200, y)];
    if (seen.empty() || seen.back() != level) seen.push_back(level);
  }
  EXPECT_EQ(seen, (std::vector<int>{7, 6, 5, 4, 3}));
  EXPECT_EQ(height[area_pixel(s, 200, 99)], 7) << "above the triangle the picture is untouched";
  EXPECT_EQ(area_pixel(s, 200, 99), color[7]);
}

TEST_F(ReliefPolygon, OneBandIsTheFlatPolygon) {
  for (int profile : {0, 1}) {
    tessaro::round = static_cast<std::int16_t>(profile);
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    corners(kTriangle, kRight);
    key('m');
    tessaro::Poly3d(12, 12);
    const Screen got = snapshot();
    const Screen want = reference([] {
      const int pts[] = {100, 100, 300, 100, 200, 300};
      setcolor(color[12]);
      setfillstyle(SOLID_FILL, color[12]);
      fillpoly(3, pts);
    });
    EXPECT_TRUE(same_area(got, want)) << "round " << profile;
  }
}

TEST_F(ReliefPolygon, FewerThanTwoCornersOrEscapeDrawNothing) {
  const Screen before = snapshot();
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> c;
    int peakkey;  // key for the peak selection, 0 for none
  };
  const Case cases[] = {
      {"no corner", {{100, 100}}, 0},
      {"one corner", {{100, 100}, {300, 100}}, 0},
      {"ESC for the peak", kTriangle, 27},
  };
  for (const Case& c : cases) {
    corners(c.c, kLeft);
    if (c.peakkey) {
      pointer(150, 150, 0);
      key(c.peakkey);
    }
    tessaro::Poly3d(15, 0);
    expect_script_used_up();
    EXPECT_TRUE(same_area(snapshot(), before)) << c.what;
  }
}

TEST_F(ReliefPolygon, ClickedPeakDecidesTheLevels) {
  // Corners clicked with the left button, the peak with the right: the
  // peak takes the background level, the outline the foreground level.
  tessaro::round = 0;
  start_at(100, 100, kLeft);
  pointer(100, 100, 0);
  for (auto [x, y] : {std::pair{300, 100}, {300, 300}, {100, 300}}) {
    pointer(x, y, 0);
    click(x, y, kLeft);
  }
  key('x');
  pointer(240, 220, 0);
  click(240, 220, kRight);
  tessaro::Poly3d(3, 7);
  expect_script_used_up();
  const Screen s = snapshot();
  EXPECT_EQ(height[area_pixel(s, 240, 220)], 7);
  EXPECT_EQ(height[area_pixel(s, 101, 200)], 3);
  EXPECT_EQ(height[area_pixel(s, 299, 200)], 3);
  // The bands shrink toward the clicked point, not the middle: 40 pixels
  // left of it (of 140 to the edge) lies higher than 40 pixels right of it
  // (of 60 to the edge).
  EXPECT_EQ(height[area_pixel(s, 200, 220)], 6);
  EXPECT_EQ(height[area_pixel(s, 280, 220)], 4);
}

TEST_F(ReliefPolygon, SquareMiddleIsItsCentre) {
  // Mean (50, 50): the innermost of 16 bands spans 50 - 50/16 .. 50 + 50/16,
  // rounded: 47..53 in both directions.
  tessaro::round = 0;
  corners(kSquare, kLeft);
  key('m');
  tessaro::Poly3d(15, 0);
  const Screen s = snapshot();
  for (int v = 45; v <= 55; ++v) {
    const int want = v >= 47 && v <= 53 ? 15 : 14;
    EXPECT_EQ(height[area_pixel(s, v, 50)], want) << "x " << v;
    EXPECT_EQ(height[area_pixel(s, 50, v)], want) << "y " << v;
  }
  EXPECT_EQ(height[area_pixel(s, 0, 50)], 0);
  EXPECT_EQ(height[area_pixel(s, 100, 100)], 0);
}

}  // namespace
