/*
 * Draws primitives on the test screen and checks both the pixels and the drawing state left
 * behind. Many tests call SetUp again between pictures, so each one starts from a fresh screen,
 * and keep a snapshot of one picture to compare with the next. XOR figures must vanish when drawn
 * twice, filled shapes are judged by their colour counts, and frames ring by ring. Text helpers
 * are compared with pictures built from plain outtextxy output.
 */
#include "draw/primitives.h"

#include <unistd.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "screen/device_fixture.h"

using namespace tessaro;

using Primitives = DeviceTest;

namespace {

// A drawing call and the name under which a failure reports it.
struct Figure {
  const char* name;
  std::function<void()> draw;
};

}  // namespace

TEST_F(Primitives, XorFiguresDrawnTwiceVanishAndRestoreState) {
  const std::vector<Figure> figures = {
      {"line", [] { invertline(10, 400, 600, 33); }},
      {"line tie", [] { invertline(0, 0, 2, 1); }},
      {"line horizontal", [] { invertline(500, 9, 20, 9); }},
      {"quadangle", [] { invertquadangle(10, 10, 300, 40, 280, 300, 30, 250); }},
      {"quadangle crossed", [] { invertquadangle(10, 10, 300, 300, 300, 10, 10, 300); }},
      {"rectangle", [] { invertrectangle(300, 300, 20, 20); }},
      {"ellipse", [] { inverteli(320, 240, 100, 60); }},
      {"ellipse mirrored", [] { inverteli(320, 240, -100, 60); }},
      {"ellipse negative both", [] { inverteli(320, 240, -7, -3); }},
      {"ellipse flat", [] { inverteli(320, 240, 50, 0); }},
      {"ellipse point", [] { inverteli(320, 240, 0, 0); }},
      {"ellipse off screen", [] { inverteli(5, 5, 300, 200); }},
      {"pixel", [] { invertpixel(7, 7); }},
  };
  for (const Figure& f : figures) {
    SetUp();
    // Drawn over existing content, a figure has to bring back the old pixels on the second pass,
    // not just leave blank ones.
    noise();
    setcolor(6);
    const auto before = snapshot();
    f.draw();
    // The figure inverts pixels in its own way but must hand back the caller's colour and the copy
    // write mode, or the next drawing would be affected.
    EXPECT_EQ(getcolor(), 6) << f.name;
    EXPECT_EQ(screen::state().write_mode, COPY_PUT) << f.name;
    // A zero-size ellipse inverts its one pixel an even number of times.
    if (std::string(f.name) != "ellipse point") {
      EXPECT_GT(support::count_differences(snapshot(), before), 0) << f.name;
    }
    f.draw();
    EXPECT_SCREEN_EQ(snapshot(), before) << f.name;
  }
}

TEST_F(Primitives, InvertlineEitherOrderErases) {
  struct Seg {
    int x1, y1, x2, y2;
  };
  // The segment (0,0)-(2,1) passes through (1, 0.5), an exact tie. A walk that rounded differently
  // from the other end would invert (1,0) one way and (1,1) the other, leaving both behind.
  for (const Seg& s : {Seg{0, 0, 2, 1}, Seg{10, 50, 13, 10}, Seg{100, 7, 3, 7}, Seg{5, 5, 10, 5},
                       Seg{40, 40, 40, 41}, Seg{17, 3, 200, 300}}) {
    SetUp();
    noise();
    const auto before = snapshot();
    invertline(s.x1, s.y1, s.x2, s.y2);
    invertline(s.x2, s.y2, s.x1, s.y1);
    EXPECT_SCREEN_EQ(snapshot(), before) << s.x1 << "," << s.y1 << "-" << s.x2 << "," << s.y2;
  }
}

TEST_F(Primitives, InvertpixelGivesFifteenMinus) {
  for (int i = 0; i < 16; ++i) {
    putpixel(i, 0, i);
    invertpixel(i, 0);
    // Inverting all four colour bits equals subtracting from 15: 6 (0110) becomes 9 (1001).
    EXPECT_EQ(at(i, 0), 15 - i);
  }
}

TEST_F(Primitives, InverteliVerticesAndMirroring) {
  struct Case {
    int cx, cy, rx, ry;
  };
  for (const Case& c : {Case{320, 240, 120, 80}, Case{320, 240, -120, 80}, Case{320, 240, 90, -150}}) {
    SetUp();
    inverteli(c.cx, c.cy, c.rx, c.ry);
    // On a blank screen a pixel reads 15 only after an odd number of inversions, so a joint that
    // two segments both inverted would show 0 here.
    EXPECT_EQ(at(c.cx + c.rx, c.cy), 15) << "start and end vertex";
    int vertices = 0;
    for (double a = 0.1; a < 6.25; a += 0.07, ++vertices) {
      // The cast truncates just as the figure is expected to: for radii 120 and 80, angle 0.1
      // gives 439.40 and 247.99, hence pixel (439, 247).
      const int x = static_cast<int>(std::cos(a) * c.rx + c.cx),
                y = static_cast<int>(std::sin(a) * c.ry + c.cy);
      ASSERT_EQ(at(x, y), 15) << "vertex at " << a;
    }
    // The angles run from 0.1 to 0.1 + 87 * 0.07 = 6.19; the next, 6.26, is past the limit. This
    // confirms that the loop visited every expected vertex.
    EXPECT_EQ(vertices, 88);
    // The first vertices after the start lie on the side the signs point to:
    // a small positive angle moves toward +ry, on the side of rx.
    const int x1 = static_cast<int>(std::cos(0.1) * c.rx + c.cx),
              y1 = static_cast<int>(std::sin(0.1) * c.ry + c.cy);
    EXPECT_EQ((x1 - c.cx > 0), c.rx > 0);
    EXPECT_EQ((y1 - c.cy > 0), c.ry > 0);
    // Bounding box from the radii' magnitudes.
    int minx = 640, maxx = -1;
    for (int y = 0; y < geometry::kScreenHeight; ++y)
      for (int x = 0; x < geometry::kScreenWidth; ++x)
        if (at(x, y)) {
          minx = std::min(minx, x);
          maxx = std::max(maxx, x);
        }
    // No vertex falls exactly on pi. The nearest angle, 3.11, reaches 119.94 of a radius of 120,
    // and truncation moves pixels as well, so one pixel of slack is allowed.
    EXPECT_NEAR(minx, c.cx - std::abs(c.rx), 1);
    EXPECT_NEAR(maxx, c.cx + std::abs(c.rx), 1);
  }
}

TEST_F(Primitives, InverteliMirrorsAboutTheCentre) {
  // With rx < 0 each pixel's mirror about x = cx lies within one pixel of
  // the figure drawn with rx > 0 (truncation toward zero shifts it).
  inverteli(320, 240, 100, 70);
  const auto right = snapshot();
  SetUp();
  inverteli(320, 240, -100, 70);
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x) {
      if (!at(x, y)) continue;
      // Mirroring about 320 gives 2 * 320 - x. At angle 0.1 the left figure has 220.50, cut to
      // 220, whose mirror is 420, while the right figure has 419.50, cut to 419; the search from
      // -1 to 1 bridges that gap.
      const int m = 640 - x;
      bool near = false;
      for (int d = -1; d <= 1; ++d) near |= right[y * geometry::kScreenWidth + m + d] != 0;
      ASSERT_TRUE(near) << x << "," << y;
    }
}

TEST_F(Primitives, FilledShapesRestoreColourAndLeaveSolidFill) {
  const std::vector<Figure> shapes = {
      {"fillbox", [] { fillbox(10, 10, 50, 50, 4); }},
      {"filleli", [] { filleli(100, 100, -20, 10, 4); }},
      {"filltriangle", [] { filltriangle(10, 10, 60, 20, 30, 70, 4); }},
      {"fillquadangle", [] { fillquadangle(10, 10, 60, 12, 70, 60, 5, 50, 4); }},
  };
  for (const Figure& f : shapes) {
    SetUp();
    setcolor(9);
    // A pattern and colour unlike those of the shapes, so the checks can tell which settings a
    // shape restores (the drawing colour) and which it leaves changed (the fill style).
    setfillstyle(LTSLASH_FILL, 2);
    f.draw();
    EXPECT_EQ(getcolor(), 9) << f.name;
    EXPECT_EQ(screen::state().fill_pattern, SOLID_FILL) << f.name;
    EXPECT_EQ(screen::state().fill_color, 4) << f.name;
    EXPECT_GT(count(4), 100) << f.name;
    // An outline left in the caller's colour 9 would make the two counts differ.
    EXPECT_EQ(nonzero(), count(4)) << f.name << ": one solid colour, outline included";
  }
}

TEST_F(Primitives, FilleliTakesAbsoluteRadii) {
  filleli(100, 100, 10, 7, 5);
  const auto pos = snapshot();
  SetUp();
  // A negative radius must give the identical picture here, unlike inverteli, which mirrors its
  // figure.
  filleli(100, 100, -10, 7, 5);
  EXPECT_SCREEN_EQ(snapshot(), pos);
}

TEST_F(Primitives, TriangleAndQuadOutlinesReachTheVertices) {
  filltriangle(10, 10, 60, 20, 30, 70, 4);
  fillquadangle(100, 10, 160, 12, 170, 60, 105, 50, 5);
  for (auto [x, y] : {std::pair{10, 10}, std::pair{60, 20}, std::pair{30, 70}}) EXPECT_EQ(at(x, y), 4);
  for (auto [x, y] : {std::pair{100, 10}, std::pair{160, 12}, std::pair{170, 60}, std::pair{105, 50}})
    EXPECT_EQ(at(x, y), 5);
  // These two points lie well inside the shapes, so they test the fill where the vertices test the
  // outline.
  EXPECT_EQ(at(35, 30), 4);
  EXPECT_EQ(at(135, 35), 5);
}

TEST_F(Primitives, Field3dRingsAndCorners) {
  setcolor(12);
  field3d(0, 0, 30, 30, 2, 0, 3, 1);
  EXPECT_EQ(getcolor(), 12);
  // The loop bounds settle who owns the corners: the top and left edges stop short of the
  // bottom-left one, and the bottom row starts there. Top right therefore belongs to the light
  // colour and bottom left to the dark one.
  for (int i = 0; i < 2; ++i) {
    for (int x = i; x <= 30 - i; ++x) EXPECT_EQ(at(x, i), 3) << "top ring " << i << " x " << x;
    for (int y = i; y <= 29 - i; ++y) EXPECT_EQ(at(i, y), 3) << "left ring " << i << " y " << y;
    for (int x = i; x <= 30 - i; ++x) EXPECT_EQ(at(x, 30 - i), 1) << "bottom ring " << i << " x " << x;
    for (int y = i + 1; y <= 30 - i; ++y) EXPECT_EQ(at(30 - i, y), 1) << "right ring " << i << " y " << y;
  }
  EXPECT_EQ(at(30, 0), 3);
  EXPECT_EQ(at(0, 30), 1);
  EXPECT_EQ(at(29, 1), 3);
  EXPECT_EQ(at(1, 29), 1);
  EXPECT_EQ(at(2, 2), 0) << "interior untouched";
  // A square ring of side n has 4 * (n - 1) pixels: 4 * 30 for the outer ring of side 31 and 4 *
  // 28 for the inner one of side 29. The total rules out stray pixels elsewhere.
  EXPECT_EQ(count(3) + count(1), 4 * 30 + 4 * 28);
}

TEST_F(Primitives, Field3dSunkenSwapsAndWidthZeroDrawsNothing) {
  field3d(0, 0, 30, 30, 1, 1, 3, 1);
  EXPECT_EQ(at(15, 0), 1);
  EXPECT_EQ(at(0, 15), 1);
  EXPECT_EQ(at(15, 30), 3);
  EXPECT_EQ(at(30, 15), 3);
  // Sinking swaps the colours but not the corners' owners: top right still goes with the top edge,
  // bottom left with the bottom edge.
  EXPECT_EQ(at(30, 0), 1);
  EXPECT_EQ(at(0, 30), 3);
  SetUp();
  field3d(0, 0, 30, 30, 0, 0, 3, 1);
  EXPECT_EQ(nonzero(), 0);
}

TEST_F(Primitives, Fillfield3dMeetsTheFrame) {
  fillfield3d(0, 0, 30, 30, 2, 6);
  // With a frame two pixels wide the face runs from 2 to 28, which is 27 pixels each way, leaving
  // no gap to the frame and no overlap.
  EXPECT_EQ(count(6), 27 * 27);
  EXPECT_EQ(at(2, 2), 6);
  EXPECT_EQ(at(28, 28), 6);
  EXPECT_EQ(at(1, 2), 0);
  EXPECT_EQ(at(29, 28), 0);
}

TEST_F(Primitives, ResetviewportIsWholeScreenClipped) {
  // Starts from a smaller viewport with clipping off, so the reset has to change both the area and
  // the clip flag.
  setviewport(66, 2, 637, 466, 0);
  resetviewport();
  expect_full_screen_viewport();
}

TEST_F(Primitives, GetcharYdist) {
  // Size 0 must answer like size 4 in every font.
  for (int font = 0; font <= 10; ++font) EXPECT_EQ(getcharYdist(font, 0), getcharYdist(font, 4)) << font;
  for (int size = 0; size <= 10; ++size) EXPECT_EQ(getcharYdist(0, size), 0);
  EXPECT_EQ(getcharYdist(1, 1), 6);
  EXPECT_EQ(getcharYdist(10, 2), 14);
  EXPECT_EQ(getcharYdist(10, 10), 80);
  EXPECT_EQ(getcharYdist(5, 10), 65);
  EXPECT_EQ(getcharYdist(9, 9), 39);
  EXPECT_EQ(getcharYdist(2, 3), 2);
  // One step past either end of the font or size range gives 0.
  for (auto [font, size] : {std::pair{-1, 1}, std::pair{11, 1}, std::pair{1, -1}, std::pair{1, 11}})
    EXPECT_EQ(getcharYdist(font, size), 0);
}

TEST_F(Primitives, GrprintiFormatsSignedDecimal) {
  struct Case {
    int value;
    const char* text;
  };
  // Covers both ends of the 16-bit range; -32768 is the value whose negation does not fit in 16
  // bits.
  for (const Case& c : {Case{-5, "-5"}, Case{0, "0"}, Case{32767, "32767"}, Case{-32768, "-32768"}}) {
    SetUp();
    outtextxy(10, 10, c.text);
    const auto want = snapshot();
    // Two blank screens would compare equal, so the reference must contain ink.
    ASSERT_GT(nonzero(), 0) << "text drawing works";
    SetUp();
    grprinti(10, 10, c.value);
    EXPECT_SCREEN_EQ(snapshot(), want) << c.text;
  }
  SetUp();
  outtextxy(10, 10, "5");
  const auto five = snapshot();
  SetUp();
  grprinti(10, 10, -5);
  // If the minus sign drew nothing, both sides of the loop's comparison would lack it and still
  // match; comparing with a plain 5 catches that.
  EXPECT_GT(support::count_differences(snapshot(), five), 0);
}

TEST_F(Primitives, Text3dCopiesInOrderFaceOnTop) {
  // The glyph mask, then the expected picture: each pixel takes the colour of
  // the last of the nine copies that covers it.
  outtextxy(0, 0, "Ag");
  const auto mask = snapshot();
  struct Copy {
    int dx, dy, color;
  };
  // Order matters where copies overlap: the light copy at (-1, 0) comes after two dark ones and
  // covers them, and the face comes last over everything.
  const Copy order[] = {{-1, -1, 3}, {0, -1, 3}, {1, -1, 3}, {1, 0, 1}, {-1, 1, 1},
                        {1, 1, 1},   {-1, 0, 3}, {0, 1, 1},  {0, 0, 8}};
  SetUp();
  setcolor(12);
  text3d(20, 20, 8, 3, 1, "Ag");
  EXPECT_EQ(getcolor(), 12);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      int want = 0;
      for (const Copy& c : order) {
        // Undoes the copy's shift to find the mask pixel. Screen (19, 19) reaches mask (0, 0) only
        // through the copy at (-1, -1); the others give a negative coordinate there.
        const int mx = x - 20 - c.dx, my = y - 20 - c.dy;
        if (mx >= 0 && my >= 0 && mask[my * geometry::kScreenWidth + mx]) want = c.color;
      }
      ASSERT_EQ(at(x, y), want) << x << "," << y;
    }
}

TEST(Setupgraph, FailureReportsAndExits) {
  closegraph();
  // Without a registered driver setupgraph has to fail. The exit happens in the death test's child
  // process, so this process carries on with the graphics still closed.
  screen::state().driver_registered = false;
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the message goes to stdout; let the death test see it
        setupgraph();
      },
      ::testing::ExitedWithCode(1), "^Graphics error\\.\n$");
  // Undoes the setup above, leaving a working, open device for the tests that follow.
  registerbgidriver(VGA_driver);
  setupgraph();
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_TRUE(screen::state().open);
}
