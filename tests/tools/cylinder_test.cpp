// The cylinder: bands across one direction only, truncated without 0.5.
#include <gtest/gtest.h>

#include <vector>

#include "tool_driver.h"

using namespace tessaro;

namespace {

using namespace tooltest;
using tessaro::color;
using tessaro::height;

class Cylinder : public ToolTest {
 protected:
  // P0 (0, 0), P1 (100, 0), P2 (100, 50), finished with `finish`.
  void place(int finish) {
    start_at(0, 0, kLeft);
    pointer(100, 0, kLeft);
    pointer(100, 0, 0);
    pointer(100, 50, 0);
    pointer(100, 50, finish);
    pointer(100, 50, 0);
  }
};

struct Range {
  int from, to;
};

// The level expected at position v across the bands: the innermost band
// that covers it, or -1 outside all of them.
int band_at(const std::vector<Range>& bands, int v) {
  int k = -1;
  for (std::size_t i = 0; i < bands.size(); ++i)
    if (v >= bands[i].from && v <= bands[i].to) k = static_cast<int>(i);
  return k;
}

TEST_F(Cylinder, BandsOfTheSpecimenParallelogram) {
  struct Case {
    int parallel, profile;
    std::vector<Range> bands;  // rows (parallel) or columns (perpendicular)
  };
  const Case cases[] = {
      {1, 0, {{0, 50}, {4, 45}, {9, 40}, {14, 35}, {19, 30}}},
      {0, 0, {{0, 100}, {9, 90}, {19, 80}, {29, 70}, {39, 60}}},
      {1, 1, {{0, 49}, {1, 48}, {4, 45}, {10, 39}, {17, 32}}},
  };
  for (const Case& c : cases) {
    tessaro::round = static_cast<std::int16_t>(c.profile);
    tessaro::toolsettings[24] = static_cast<std::int16_t>(c.parallel);
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    place(kLeft);
    tessaro::Cyl(4, 0);  // left button: outline 0, axis 4
    expect_script_used_up();
    const Screen s = snapshot();
    // Across the axis each position has its band's level; along the axis
    // (sampled at both ends and the middle) the level does not change.
    for (int across = 0; across <= (c.parallel ? 52 : 102); ++across)
      for (int along : {0, 1, 2}) {
        const int x = c.parallel ? along * 50 : across;
        const int y = c.parallel ? across : along * 25;
        const int k = band_at(c.bands, across);
        EXPECT_EQ(height[area_pixel(s, x, y)], k < 0 ? 7 : k)
            << "parallel " << c.parallel << " round " << c.profile << " at " << x << "," << y;
      }
  }
}

TEST_F(Cylinder, RightButtonPutsTheBackgroundLevelOnTheAxis) {
  tessaro::round = 0;
  place(kRight);
  tessaro::Cyl(4, 0);
  const Screen s = snapshot();
  EXPECT_EQ(height[area_pixel(s, 50, 0)], 4);
  EXPECT_EQ(height[area_pixel(s, 50, 25)], 0);
}

TEST_F(Cylinder, OneBandIsTheWholeParallelogram) {
  tessaro::round = 0;
  place(kLeft);
  tessaro::Cyl(6, 6);
  const Screen got = snapshot();
  EXPECT_TRUE(same_area(got, reference([] { fillquadangle(100, 0, 100, 50, 0, 50, 0, 0, color[6]); })));
}

}  // namespace
