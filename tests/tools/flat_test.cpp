// The flat tools driven through their input loops, compared with the
// primitive they must end with, drawn on a fresh copy of the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/geometry.h"
#include "tool_driver.h"

using namespace tessaro;

namespace {

using namespace tooltest;
using tessaro::color;

constexpr int kFg = 12, kBg = 3;  // levels; the picture starts in level 7
constexpr int kEsc = 27;

class FlatTools : public ToolTest {
 protected:
  // The parallelogram input: drag P0->P1 with `drag` down, release, move
  // to P2 and finish with `finish`.
  void place(const Quad& q, int drag, int finish) {
    start_at(q.x0, q.y0, drag);
    pointer(q.x1, q.y1, drag);
    pointer(q.x1, q.y1, 0);
    pointer(q.x2, q.y2, 0);
    pointer(q.x2, q.y2, finish);
    pointer(q.x2, q.y2, 0);
  }
};

const Quad kQuad{100, 100, 220, 130, 250, 260};  // P3 = (130, 230)

TEST_F(FlatTools, BoxTakesTheLevelOfTheFinishingButton) {
  struct Case {
    int drag, finish, level;
  };
  for (const Case c : {Case{kLeft, kLeft, kFg}, Case{kLeft, kRight, kBg}, Case{kRight, kLeft, kFg}}) {
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    place(kQuad, c.drag, c.finish);
    tessaro::Box(kFg, kBg);
    expect_script_used_up();
    const Screen got = snapshot();
    const Screen want =
        reference([&] { fillquadangle(100, 100, 220, 130, 250, 260, 130, 230, color[c.level]); });
    EXPECT_TRUE(got == want) << "finish button " << c.finish;
  }
}

TEST_F(FlatTools, BoxRubberBandFollowsTheSecondCorner) {
  start_at(100, 100, kLeft);
  pointer(220, 130, kLeft);
  pointer(220, 130, 0);
  pointer(250, 260, 0);
  shot();
  pointer(250, 260, kLeft);
  pointer(250, 260, 0);
  tessaro::Box(kFg, kBg);
  ASSERT_EQ(backend.shots.size(), 1u);
  const Screen& band = backend.shots[0];
  // The edges through P0..P3 are inverted; the inside is still untouched.
  // (Each corner is crossed by two edges and so inverted back.)
  for (auto [x, y] : {std::pair{160, 115}, {235, 195}, {190, 245}, {115, 165}})
    EXPECT_EQ(area_pixel(band, x, y), 15 - color[7]) << x << "," << y;
  EXPECT_EQ(area_pixel(band, 175, 180), color[7]);
}

TEST_F(FlatTools, EscapeLeavesThePictureUnchanged) {
  // ESC while dragging the first edge, while placing the second, and while
  // the finishing button is still held.
  const Screen before = snapshot();
  for (int when = 0; when < 3; ++when) {
    start_at(100, 100, kLeft);
    pointer(220, 130, kLeft);
    if (when == 0) key(kEsc);
    pointer(220, 130, 0);
    pointer(250, 260, 0);
    if (when == 1) key(kEsc);
    pointer(250, 260, kRight);
    if (when == 2) key(kEsc);
    pointer(250, 260, 0);
    tessaro::Box(kFg, kBg);
    EXPECT_TRUE(same_area(snapshot(), before)) << "ESC at stage " << when;
    host::clear_keys();
    backend.steps.clear();
  }
}

TEST_F(FlatTools, EllipseDraggedUpLeftEqualsTheMirroredDrag) {
  struct Case {
    int ex, ey, button, level;
  };
  const Case cases[] = {{170, 180, kLeft, kFg}, {230, 220, kLeft, kFg}, {170, 220, kRight, kBg}};
  const Screen want_fg = reference([] { filleli(200, 200, 30, 20, color[kFg]); });
  const Screen want_bg = reference([] { filleli(200, 200, 30, 20, color[kBg]); });
  for (const Case& c : cases) {
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    start_at(200, 200, c.button);
    pointer(215, 210, c.button);
    pointer(c.ex, c.ey, c.button);
    pointer(c.ex, c.ey, 0);
    tessaro::Eli(kFg, kBg);
    expect_script_used_up();
    EXPECT_TRUE(same_area(snapshot(), (c.level == kFg ? want_fg : want_bg)))
        << "drag to " << c.ex << "," << c.ey;
  }
}

TEST_F(FlatTools, FillEllipseIgnoresTheSignOfTheRadii) {
  const Screen positive = reference([] { filleli(100, 100, 10, 7, color[kFg]); });
  const Screen negative = reference([] { filleli(100, 100, -10, 7, color[kFg]); });
  EXPECT_TRUE(positive == negative);
}

TEST_F(FlatTools, EllipseLevelIsTheButtonHeldBeforeTheRelease) {
  // Dragged with the left button, which gives way to the right one for
  // the last pass before the release: the right button's level.
  start_at(200, 200, kLeft);
  pointer(215, 210, kLeft);
  pointer(230, 220, kRight);
  pointer(230, 220, 0);
  tessaro::Eli(kFg, kBg);
  expect_script_used_up();
  const Screen got = snapshot();
  EXPECT_TRUE(same_area(got, reference([] { filleli(200, 200, 30, 20, color[kBg]); })));
}

TEST_F(FlatTools, EllipseEscapeLeavesThePictureUnchanged) {
  const Screen before = snapshot();
  start_at(200, 200, kLeft);
  pointer(230, 220, kLeft);
  key(kEsc);
  pointer(230, 220, 0);
  tessaro::Eli(kFg, kBg);
  EXPECT_TRUE(same_area(snapshot(), before));
}

TEST_F(FlatTools, PolygonOfClickedCornersInTheLastClicksLevel) {
  struct Case {
    std::vector<std::pair<int, int>> corners;
    int lastbutton, level;
  };
  const Case cases[] = {
      {{{200, 120}}, kLeft, kFg},                         // two vertices
      {{{200, 120}, {150, 220}}, kRight, kBg},            // a triangle
      {{{200, 120}, {250, 250}, {80, 240}}, kLeft, kFg},  // four vertices
  };
  for (const Case& c : cases) {
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    start_at(100, 100, kLeft);
    pointer(100, 100, 0);
    for (std::size_t i = 0; i < c.corners.size(); ++i) {
      const int button = i + 1 == c.corners.size() ? c.lastbutton : (c.lastbutton == kLeft ? kRight : kLeft);
      pointer(c.corners[i].first, c.corners[i].second, 0);
      click(c.corners[i].first, c.corners[i].second, button);
    }
    pointer(300, 300, 0);  // the finishing key's position adds no vertex
    key('x');
    tessaro::Poly(kFg, kBg);
    expect_script_used_up();
    const Screen want = reference([&] {
      std::vector<int> pts{100, 100};
      for (auto [x, y] : c.corners) pts.insert(pts.end(), {x, y});
      setcolor(color[c.level]);
      setfillstyle(SOLID_FILL, color[c.level]);
      fillpoly(static_cast<int>(pts.size() / 2), pts.data());
    });
    EXPECT_TRUE(same_area(snapshot(), want)) << c.corners.size() << " corners";
  }
}

TEST_F(FlatTools, PolygonWithoutCornersOrCancelledDrawsNothing) {
  const Screen before = snapshot();
  for (int esc : {0, 1}) {
    start_at(100, 100, kLeft);
    pointer(100, 100, 0);
    pointer(200, 120, 0);
    if (esc) click(200, 120, kLeft);
    pointer(250, 200, 0);
    key(esc ? kEsc : 'x');
    tessaro::Poly(kFg, kBg);
    expect_script_used_up();
    EXPECT_TRUE(same_area(snapshot(), before)) << (esc ? "ESC after a corner" : "key without a corner");
  }
}

TEST_F(FlatTools, PolygonPressWhileMovingCountsWhereThePointerStops) {
  // The press arrives together with a move away from the rubber line's
  // end: the corner is where the pointer then stands still.
  start_at(100, 100, kLeft);
  pointer(100, 100, 0);
  pointer(150, 110, 0);
  pointer(200, 120, kLeft);
  pointer(200, 120, 0);
  key('x');
  tessaro::Poly(kFg, kBg);
  expect_script_used_up();
  const Screen want = reference([] {
    const int pts[] = {100, 100, 200, 120};
    setcolor(color[kFg]);
    setfillstyle(SOLID_FILL, color[kFg]);
    fillpoly(2, pts);
  });
  EXPECT_TRUE(same_area(snapshot(), want));
}

TEST_F(FlatTools, PolygonIsAbandonedBeyondNinetyNineVertices) {
  // 98 clicked corners make the largest polygon; the 99th corner clicked
  // before the key, or a 100th click, abandons it as ESC does.
  const Screen before = snapshot();
  for (int clicks : {98, 99, 100}) {
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    start_at(286, 232, kLeft);
    pointer(286, 232, 0);
    std::vector<int> pts{286, 232};
    for (int i = 0; i < clicks; ++i) {
      const double a = 6.283 * i / clicks;
      const int x = 286 + static_cast<int>(200 * std::cos(a)), y = 232 + static_cast<int>(200 * std::sin(a));
      pts.insert(pts.end(), {x, y});
      pointer(x, y, 0);
      click(x, y, kLeft);
    }
    if (clicks < 100) key('x');
    tessaro::Poly(kFg, kBg);
    expect_script_used_up();
    if (clicks == 98) {
      const Screen want = reference([&] {
        setcolor(color[kFg]);
        setfillstyle(SOLID_FILL, color[kFg]);
        fillpoly(static_cast<int>(pts.size() / 2), pts.data());
      });
      EXPECT_TRUE(same_area(snapshot(), want));
    } else {
      EXPECT_TRUE(same_area(snapshot(), before)) << clicks << " clicks";
    }
  }
}

TEST_F(FlatTools, FillOfALevelFoundNowhereCoversTheWholeArea) {
  const Screen before = snapshot();
  start_at(300, 200, kLeft);
  pointer(300, 200, 0);
  tessaro::Fill(kFg, kBg);
  Screen want = before;
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x)
      want[static_cast<std::size_t>(y) * geometry::kScreenWidth + x] = color[kFg];
  EXPECT_SCREEN_EQ(snapshot(), want);
}

TEST_F(FlatTools, FillStopsOnlyAtItsOwnLevel) {
  // An outline in the fill level with another level's box inside: the
  // fill covers the box too and nothing outside the outline.
  setcolor(color[kBg]);
  rectangle(100, 100, 200, 200);
  fillbox(130, 130, 170, 170, color[5]);
  start_at(110, 110, kRight);
  pointer(110, 110, 0);
  tessaro::Fill(kFg, kBg);
  const Screen want = reference([] {
    setfillstyle(SOLID_FILL, color[kBg]);
    bar(100, 100, 200, 200);
  });
  EXPECT_TRUE(same_area(snapshot(), want));
}

// AREA-FILL's two ways over the same picture: an outline in the fill level
// around a box of another level. Up to the fill level (the start value)
// the fill runs over the box; the clicked level only leaves the box, and
// fills the box alone when clicked in it.
TEST_F(FlatTools, FillTheClickedLevelOnlyKeepsOtherLevels) {
  const auto picture = [] {
    setcolor(color[kBg]);
    rectangle(100, 100, 200, 200);
    fillbox(130, 130, 170, 170, color[5]);
    fillbox(300, 300, 340, 340, color[5]);  // the same level, not connected
  };
  struct Case {
    const char* what;
    int up_to_level, x, y;
    std::function<void()> want;
  } cases[] = {
      {"up to the fill level", 1, 110, 110,
       [] {
         setfillstyle(SOLID_FILL, color[kBg]);
         bar(100, 100, 200, 200);
       }},
      {"the clicked level, around the box", 0, 110, 110,
       [] {
         setfillstyle(SOLID_FILL, color[kBg]);
         bar(101, 101, 199, 199);
         fillbox(130, 130, 170, 170, color[5]);
       }},
      {"the clicked level, in the box", 0, 150, 150, [] { fillbox(130, 130, 170, 170, color[kBg]); }},
  };
  for (const Case& c : cases) {
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    picture();
    tessaro::toolsettings[tessaro::kFillUpToLevel] = static_cast<std::int16_t>(c.up_to_level);
    start_at(c.x, c.y, kRight);
    pointer(c.x, c.y, 0);
    tessaro::Fill(kFg, kBg);
    const Screen want = reference([&] {
      picture();
      c.want();
    });
    EXPECT_TRUE(same_area(snapshot(), want)) << c.what;
  }
  tessaro::toolsettings[tessaro::kFillUpToLevel] = 1;
}

TEST_F(FlatTools, FreehandStampsAtUnitSpacing) {
  // Size 0, square brush: one pixel per stamp. Mid-stroke (before the
  // release) a segment of length 3 leftward has reached only x = 8, since
  // trunc(-3 * t + 0.5) stamps 10, 10, 9, 8; the release segment adds 7.
  struct Case {
    int tox;
    std::vector<int> midstroke, final;
  };
  const Case cases[] = {{13, {10, 11, 12, 13}, {10, 11, 12, 13}}, {7, {8, 9, 10}, {7, 8, 9, 10}}};
  tessaro::toolsettings[27] = 0;
  tessaro::toolsettings[28] = 1;
  for (const Case& c : cases) {
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    backend.shots.clear();
    start_at(10, 10, kLeft);
    pointer(c.tox, 10, kLeft);
    shot();
    pointer(c.tox, 10, 0);
    tessaro::Freehanddraw(kFg, kBg);
    expect_script_used_up();
    ASSERT_EQ(backend.shots.size(), 1u);
    const Screen after = snapshot();
    for (int x = 4; x <= 16; ++x) {
      const bool mid = std::find(c.midstroke.begin(), c.midstroke.end(), x) != c.midstroke.end();
      const bool fin = std::find(c.final.begin(), c.final.end(), x) != c.final.end();
      EXPECT_EQ(area_pixel(backend.shots[0], x, 10), mid ? color[kFg] : color[7]) << "mid-stroke x " << x;
      EXPECT_EQ(area_pixel(after, x, 10), fin ? color[kFg] : color[7]) << "x " << x;
      EXPECT_EQ(area_pixel(after, x, 9), color[7]);
      EXPECT_EQ(area_pixel(after, x, 11), color[7]);
    }
  }
}

TEST_F(FlatTools, FreehandBrushShapes) {
  struct Case {
    int size, square, button, level;
  };
  for (const Case c : {Case{10, 0, kLeft, kFg}, Case{3, 1, kRight, kBg}, Case{50, 0, kLeft, kFg}}) {
    fill_area(color[7]);
    tessaro::setdrawingviewport();
    tessaro::toolsettings[27] = static_cast<std::int16_t>(c.size);
    tessaro::toolsettings[28] = static_cast<std::int16_t>(c.square);
    start_at(100, 100, c.button);
    pointer(100, 100, 0);
    tessaro::Freehanddraw(kFg, kBg);
    const Screen want = reference([&] {
      setfillstyle(SOLID_FILL, color[c.level]);
      setcolor(color[c.level]);
      if (c.square)
        bar(100 - c.size, 100 - c.size, 100 + c.size, 100 + c.size);
      else
        fillellipse(100, 100, c.size, c.size);
    });
    EXPECT_TRUE(same_area(snapshot(), want)) << "size " << c.size << " square " << c.square;
  }
}

TEST_F(FlatTools, FreehandStrokeIsContinuous) {
  // A fast move of 200 pixels in one step still leaves an unbroken band.
  tessaro::toolsettings[27] = 2;
  start_at(50, 50, kLeft);
  pointer(250, 150, kLeft);
  pointer(250, 150, 0);
  tessaro::Freehanddraw(kFg, kBg);
  const Screen s = snapshot();
  for (int x = 50; x <= 250; ++x) {
    const int y = 50 + (x - 50) / 2;
    EXPECT_EQ(area_pixel(s, x, y), color[kFg]) << x;
  }
}

}  // namespace
