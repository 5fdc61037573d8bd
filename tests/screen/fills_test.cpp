#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "device_fixture.h"
#include "geometry/geometry.h"

using Fills = DeviceTest;

namespace {

constexpr std::uint8_t kSlash[8] = {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70};

int slash(int x, int y, int color) {
  return ((kSlash[y % 8] >> (7 - x % 8)) & 1) ? color : 0;
}

// Reference region: a plain breadth-first walk over the 4-neighbours of the
// seed that are not of the border colour, inside the absolute rectangle.
std::vector<bool> reference_region(const std::vector<std::uint8_t>& px, int sx, int sy, int border, int l,
                                   int t, int r, int b) {
  std::vector<bool> in(px.size(), false);
  auto idx = [](int x, int y) { return static_cast<std::size_t>(y) * geometry::kScreenWidth + x; };
  if (px[idx(sx, sy)] == border) return in;
  std::deque<std::pair<int, int>> q{{sx, sy}};
  in[idx(sx, sy)] = true;
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop_front();
    for (auto [nx, ny] :
         {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
      if (nx < l || nx > r || ny < t || ny > b || in[idx(nx, ny)] || px[idx(nx, ny)] == border) continue;
      in[idx(nx, ny)] = true;
      q.push_back({nx, ny});
    }
  }
  return in;
}

// Checks that floodfill from the seed changed exactly the reference region,
// each pixel of it to the fill style's colour. Returns the region's size.
int expect_fill_matches(const std::vector<std::uint8_t>& before, int sx, int sy, int border, int l, int t,
                        int r, int b, int pattern, int color) {
  const auto in = reference_region(before, sx, sy, border, l, t, r, b);
  const std::uint8_t* now = screen::pixels();
  int wrong = 0;
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * geometry::kScreenWidth + x;
      const int want = in[i] ? (pattern == LTSLASH_FILL ? slash(x, y, color) : color) : before[i];
      if (now[i] != want && ++wrong < 5) ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(now[i]);
    }
  EXPECT_EQ(wrong, 0);
  return static_cast<int>(std::count(in.begin(), in.end(), true));
}

// A serpentine maze of walls in colour 1 over the drawing area: horizontal
// walls every 4 rows with a gap alternately at the left and right end, and
// two-pixel stubs hanging from the walls at places from a fixed generator,
// which narrow the corridors without closing them.
void draw_maze() {
  setcolor(1);
  for (int y = 4, k = 0; y < 465; y += 4, ++k) {
    if (k % 2 == 0)
      line(3, y, 571, y);
    else
      line(0, y, 568, y);
  }
  std::uint32_t st = 12345;
  for (int i = 0; i < 3000; ++i) {
    st = st * 1103515245u + 12345u;
    const int x = static_cast<int>((st >> 8) % 572), y = 4 * static_cast<int>((st >> 20) % 116);
    line(x, y + 1, x, y + 2);
  }
}

}  // namespace

TEST_F(Fills, BarSolidAnyCornerOrderNoOutline) {
  setcolor(9);
  setfillstyle(SOLID_FILL, 4);
  bar(20, 30, 10, 15);
  EXPECT_EQ(count(4), 11 * 16);
  EXPECT_EQ(at(10, 15), 4);
  EXPECT_EQ(at(20, 30), 4);
  EXPECT_EQ(count(9), 0);
}

TEST_F(Fills, SlashPatternIsScreenAligned) {
  noise();
  setviewport(3, 5, 639, 479, 1);
  setfillstyle(LTSLASH_FILL, 12);
  bar(0, 0, 20, 20);
  for (int y = 5; y <= 25; ++y)
    for (int x = 3; x <= 23; ++x) ASSERT_EQ(at(x, y), slash(x, y, 12)) << x << "," << y;
}

TEST_F(Fills, EmptyFillPaintsBackground) {
  noise();
  setfillstyle(EMPTY_FILL, 12);
  bar(0, 0, 9, 9);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(at(x, y), 0);
}

TEST_F(Fills, FillpolyConvexInsideInFillStyleOutlineInColour) {
  setcolor(2);
  setfillstyle(SOLID_FILL, 7);
  const int sq[] = {10, 10, 40, 10, 40, 30, 10, 30};
  fillpoly(4, sq);
  for (int y = 10; y <= 30; ++y)
    for (int x = 10; x <= 40; ++x) {
      const bool edge = x == 10 || x == 40 || y == 10 || y == 30;
      ASSERT_EQ(at(x, y), edge ? 2 : 7) << x << "," << y;
    }
  EXPECT_EQ(count(2) + count(7), 31 * 21);
}

TEST_F(Fills, FillpolyConcaveSelfIntersectingAndDegenerate) {
  setcolor(2);
  setfillstyle(SOLID_FILL, 7);
  // U shape: the notch between the arms stays empty.
  const int u[] = {10, 10, 20, 10, 20, 40, 40, 40, 40, 10, 50, 10, 50, 60, 10, 60};
  fillpoly(8, u);
  EXPECT_EQ(at(30, 20), 0);
  EXPECT_EQ(at(15, 30), 7);
  EXPECT_EQ(at(45, 30), 7);
  EXPECT_EQ(at(30, 50), 7);
  // Bow tie: two triangles meeting at the crossing, both filled.
  const int bow[] = {100, 10, 160, 50, 160, 10, 100, 50};
  fillpoly(4, bow);
  EXPECT_EQ(at(110, 30), 7);
  EXPECT_EQ(at(150, 30), 7);
  EXPECT_EQ(at(130, 14), 0);
  // Pentagram: the middle is enclosed twice, so even-odd leaves it empty.
  const int star[] = {300, 100, 330, 190, 250, 135, 350, 135, 270, 190};
  fillpoly(5, star);
  EXPECT_EQ(at(300, 150), 0);
  EXPECT_EQ(at(300, 112), 7);
  // Two points and collinear points: just the outline, nothing filled.
  const auto fill_before = count(7);
  const int two[] = {10, 200, 60, 220};
  fillpoly(2, two);
  const int col[] = {10, 300, 30, 310, 50, 320};
  fillpoly(3, col);
  EXPECT_EQ(count(7), fill_before);
  EXPECT_EQ(at(10, 200), 2);
  EXPECT_EQ(at(60, 220), 2);
  EXPECT_EQ(at(30, 310), 2);
  fillpoly(0, col);
  fillpoly(-3, col);
  fillpoly(3, nullptr);
}

TEST_F(Fills, FillellipseSymmetricWithOutline) {
  setcolor(2);
  setfillstyle(SOLID_FILL, 7);
  const int cx = 200, cy = 150, rx = 37, ry = 22;
  fillellipse(cx, cy, rx, ry);
  for (int dy = -ry - 1; dy <= ry + 1; ++dy)
    for (int dx = -rx - 1; dx <= rx + 1; ++dx) {
      const int p = at(cx + dx, cy + dy);
      ASSERT_EQ(p, at(cx - dx, cy + dy)) << dx << "," << dy;
      ASSERT_EQ(p, at(cx + dx, cy - dy)) << dx << "," << dy;
    }
  // Extremes at the radii, outline colour on them, inside the fill.
  EXPECT_EQ(at(cx + rx, cy), 2);
  EXPECT_EQ(at(cx + rx + 1, cy), 0);
  EXPECT_EQ(at(cx, cy - ry), 2);
  EXPECT_EQ(at(cx, cy - ry - 1), 0);
  EXPECT_EQ(at(cx, cy), 7);
  // Every outline pixel touches the outside; every fill pixel does not.
  for (int y = cy - ry; y <= cy + ry; ++y)
    for (int x = cx - rx; x <= cx + rx; ++x) {
      const int p = at(x, y);
      if (p == 0) continue;
      const bool touches = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
      ASSERT_EQ(p == 2, touches) << x << "," << y;
    }
}

TEST_F(Fills, FillellipseZeroAndNegativeRadii) {
  struct Case {
    int rx, ry, pixels;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{0, 5, 11}, Case{5, 0, 11}}) {
    SetUp();
    fillellipse(100, 100, c.rx, c.ry);
    EXPECT_EQ(nonzero(), c.pixels) << c.rx << "x" << c.ry;
  }
  SetUp();
  fillellipse(100, 100, 10, 7);
  const auto pos = snapshot();
  SetUp();
  fillellipse(100, 100, -10, -7);
  EXPECT_SCREEN_EQ(snapshot(), pos);
}

TEST_F(Fills, FullPiesliceIsTheCircleOfFillellipse) {
  setcolor(3);
  setfillstyle(LTSLASH_FILL, 9);
  fillellipse(300, 200, 40, 40);
  const auto circle = snapshot();
  SetUp();
  setcolor(3);
  setfillstyle(LTSLASH_FILL, 9);
  pieslice(300, 200, 0, 360, 40);
  EXPECT_SCREEN_EQ(snapshot(), circle);
}

TEST_F(Fills, QuarterPiesliceStaysInItsQuadrant) {
  pieslice(300, 200, 0, 90, 40);
  EXPECT_GT(nonzero(), 40 * 40 / 2);
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x)
      if (at(x, y)) {
        ASSERT_TRUE(x >= 300 && y <= 200) << x << "," << y;
      }
}

TEST_F(Fills, FloodfillWholeDrawingArea) {
  setviewport(66, 2, 637, 466, 1);
  setfillstyle(SOLID_FILL, 6);
  floodfill(300, 200, 15);
  EXPECT_EQ(count(6), 572 * 465);
  for (auto [x, y] : {std::pair{66, 2}, std::pair{637, 466}, std::pair{66, 466}, std::pair{637, 2}})
    EXPECT_EQ(at(x, y), 6);
}

TEST_F(Fills, FloodfillMazeMatchesReferenceRegion) {
  struct Case {
    int pattern, color;
  };
  // The last case paints in the border colour itself: the fill must still
  // finish and cover exactly the region.
  for (const Case& c : {Case{SOLID_FILL, 6}, Case{LTSLASH_FILL, 6}, Case{SOLID_FILL, 1}}) {
    SetUp();
    setviewport(66, 2, 637, 466, 1);
    draw_maze();
    const auto before = snapshot();
    setfillstyle(c.pattern, c.color);
    floodfill(1, 1, 1);
    const int region = expect_fill_matches(before, 67, 3, 1, 66, 2, 637, 466, c.pattern, c.color);
    EXPECT_GT(region, 150000) << "the serpentine runs through the whole area";
  }
}

TEST_F(Fills, FloodfillSeedOnBorderOrOutsideDoesNothing) {
  noise();
  setviewport(100, 100, 200, 200, 1);
  const auto before = snapshot();
  setfillstyle(SOLID_FILL, 3);
  floodfill(5, 5, static_cast<int>(getpixel(5, 5)));
  floodfill(-1, 5, 0);
  floodfill(5, 101, 0);
  EXPECT_SCREEN_EQ(snapshot(), before);
}

TEST_F(Fills, FloodfillStopsAtViewportEdge) {
  setviewport(100, 100, 200, 200, 1);
  setfillstyle(SOLID_FILL, 3);
  floodfill(50, 50, 15);
  EXPECT_EQ(count(3), 101 * 101);
  EXPECT_EQ(at(99, 150), 0);
  EXPECT_EQ(at(201, 150), 0);
}

TEST_F(Fills, WildArgumentsStayInsideTheViewport) {
  setviewport(66, 2, 637, 466, 1);
  setfillstyle(SOLID_FILL, 5);
  setcolor(5);
  const int big = 2000000000;
  const int tri[] = {-big, -big, big, -big / 2, 0, big};
  fillpoly(3, tri);
  bar(-big, -big, big, big);
  fillellipse(0, 0, big, big);
  fillellipse(-big, big, 3, 3);
  pieslice(100, 100, 10, 100, big);
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x) {
      const bool in = x >= 66 && x <= 637 && y >= 2 && y <= 466;
      ASSERT_EQ(at(x, y), in ? 5 : 0) << x << "," << y;
    }
}
