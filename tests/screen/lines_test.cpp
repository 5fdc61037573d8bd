/*
 * Checks which pixels the line-drawing calls touch: exact counts and positions for line and
 * rectangle, the effect of XOR mode, the current position shared by moveto and lineto, and
 * clipping at extreme coordinates. Most expectations rely on a blank screen and on the default
 * colour 15, so a test that draws several separate figures runs SetUp again before each.
 */
#include <cstdlib>
#include <set>
#include <utility>

#include "device_fixture.h"
#include "geometry/geometry.h"

using Lines = DeviceTest;

namespace {

struct Seg {
  int x1, y1, x2, y2;
};

}  // namespace

TEST_F(Lines, BothEndsIncludedAndOnePixelPerStep) {
  for (const Seg& s : {Seg{10, 10, 50, 10}, Seg{10, 10, 10, 60}, Seg{10, 10, 50, 30}, Seg{50, 30, 10, 10},
                       Seg{10, 60, 30, 5}, Seg{5, 5, 5, 5}, Seg{100, 100, 60, 140}}) {
    SetUp();
    line(s.x1, s.y1, s.x2, s.y2);
    EXPECT_EQ(at(s.x1, s.y1), 15);
    EXPECT_EQ(at(s.x2, s.y2), 15);
    // The longer axis sets the number of steps: (10,10)-(50,30) takes 40 steps and 41 pixels. A
    // segment with equal ends has n = 0 and still draws one pixel.
    const int n = std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1));
    EXPECT_EQ(count(15), n + 1) << s.x1 << "," << s.y1 << "-" << s.x2 << "," << s.y2;
    // Every pixel lies within half a pixel of the ideal line along the minor axis.
    for (int y = 0; y < geometry::kScreenHeight; ++y)
      for (int x = 0; x < geometry::kScreenWidth; ++x) {
        if (at(x, y) != 15 || n == 0) continue;
        // The cross product divided by n is the distance from the ideal line along the minor axis.
        // For (10,10)-(50,30), pixel (11,10) gives -20 / 40, exactly half a pixel, which is
        // allowed.
        const double cross =
            static_cast<double>(s.x2 - s.x1) * (y - s.y1) - static_cast<double>(s.y2 - s.y1) * (x - s.x1);
        EXPECT_LE(std::abs(cross) / n, 0.5 + 1e-9) << x << "," << y;
      }
  }
}

TEST_F(Lines, XorTwiceRestoresEveryXorOperation) {
  noise();
  const auto before = snapshot();
  setcolor(9);
  setwritemode(XOR_PUT);
  for (int pass = 0; pass < 2; ++pass) {
    line(3, 400, 600, 17);
    // Resets the current position, because the lineto calls move it. Without this the second pass
    // would start from (10,300) and not retrace the first.
    moveto(10, 10);
    lineto(300, 200);
    lineto(10, 300);
    rectangle(50, 50, 400, 300);
    rectangle(200, 200, 200, 260);  // degenerate: one column
    rectangle(210, 200, 260, 200);  // degenerate: one row
    // The first pass must change something, or drawing nothing at all would pass the final
    // comparison.
    if (pass == 0) {
      EXPECT_GT(support::count_differences(snapshot(), before), 0);
    }
  }
  EXPECT_SCREEN_EQ(snapshot(), before);
}

TEST_F(Lines, XorRectangleInvertsEachOutlinePixelOnce) {
  setcolor(15);
  setwritemode(XOR_PUT);
  rectangle(10, 10, 20, 15);
  // Two full rows of 11 and two columns of the 4 rows between them make 30. A corner inverted
  // twice would drop back to 0.
  EXPECT_EQ(count(15), 2 * 11 + 2 * 4);
  for (auto [x, y] : {std::pair{10, 10}, std::pair{20, 10}, std::pair{10, 15}, std::pair{20, 15}})
    EXPECT_EQ(at(x, y), 15);
}

TEST_F(Lines, WriteModeAffectsOnlyLinesAndRectangles) {
  putpixel(5, 5, 3);
  setwritemode(XOR_PUT);
  setcolor(1);
  putpixel(5, 5, 1);
  EXPECT_EQ(at(5, 5), 1) << "putpixel copies";
  setfillstyle(SOLID_FILL, 2);
  bar(0, 0, 2, 2);
  // In XOR mode the second bar would erase the first, so the pair shows that bar copies. The two
  // drawpoly calls work alike.
  bar(0, 0, 2, 2);
  EXPECT_EQ(at(1, 1), 2) << "bar copies";
  const int pts[] = {30, 30, 40, 30};
  drawpoly(2, pts);
  drawpoly(2, pts);
  EXPECT_EQ(at(35, 30), 1) << "drawpoly copies";
}

TEST_F(Lines, LinetoMovesCurrentPositionLineDoesNot) {
  moveto(10, 10);
  line(100, 100, 120, 100);
  lineto(20, 10);
  EXPECT_EQ(at(10, 10), 15);
  EXPECT_EQ(at(15, 10), 15);
  lineto(20, 20);
  EXPECT_EQ(at(20, 15), 15);
}

TEST_F(Lines, DrawpolyIsOpen) {
  // A closing edge from (50,50) to (10,10) would pass through (30,30), the pixel checked below.
  const int pts[] = {10, 10, 50, 10, 50, 50};
  drawpoly(3, pts);
  EXPECT_EQ(at(30, 10), 15);
  EXPECT_EQ(at(50, 30), 15);
  EXPECT_EQ(at(30, 30), 0) << "no closing edge";
}

TEST_F(Lines, WildCoordinatesAreClippedNotWrapped) {
  setviewport(66, 2, 637, 466, 1);
  line(-32768, -32768, 32767, 32767);
  line(-2000000000, 5, 2000000000, 5);
  rectangle(-40000, -40000, 40000, 40000);
  // Diagonal through the viewport only; the long horizontal line fills row 7.
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x)
      if (at(x, y)) {
        EXPECT_TRUE(x >= 66 && x <= 637 && y >= 2 && y <= 466) << x << "," << y;
      }
  EXPECT_EQ(at(66, 7), 15);
  EXPECT_EQ(at(637, 7), 15);
  // Relative (100, 100) lies on the diagonal and its right-hand neighbour does not, so the line
  // keeps its true slope despite its distant ends.
  EXPECT_EQ(at(66 + 100, 2 + 100), 15) << "diagonal y = x in viewport coordinates";
  EXPECT_EQ(at(66 + 101, 2 + 100), 0);
}
