// Tool dispatch: names, option start values, the status line, pointer
// limits and viewport around a tool.
#include <gtest/gtest.h>

#include <string>

#include "geometry/geometry.h"
#include "host/mouse_driver.h"
#include "tool_driver.h"
#include "workspace/layout.h"

using namespace tessaro;

namespace {

using namespace tooltest;
using tessaro::color;
using tessaro::height;

TEST(ToolNames, TableByToolNumber) {
  const char* const want[] = {"BOX",        "3D-BOX",      "ELLIPSE",    "3D-ELLIPSE",    "POLYGON",
                              "3D-POLYGON", "AREA-FILL",   "CYLINDER",   "FREEHAND-DRAW", "TEXT",
                              "GRAB",       "CLEAR IMAGE", "LOAD IMAGE", "OKAY"};
  for (int t = 1; t <= 14; ++t) EXPECT_STREQ(tessaro::toolname[t - 1], want[t - 1]) << "tool " << t;
}

TEST(ToolSettings, StartValues) {
  for (auto& w : tessaro::toolsettings) w = -7;
  tessaro::inittoolsettings();
  for (int i = 0; i < tessaro::kToolSettingsWords; ++i) {
    int want = i <= 54 ? 1 : -7;  // words past 54 are left alone
    if (i == 27) want = 10;
    if (i == 28) want = 0;
    if (i == 30) want = 8;
    if (i == 31) want = 6;
    if (i == 32) want = 3;
    EXPECT_EQ(tessaro::toolsettings[i], want) << "word " << i;
  }
}

class Dispatch : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    host::reset_mouse_driver();
    Minsthandler(0x1F, mousehandler);
    resetviewport();  // as the main loop leaves it
  }
  void TearDown() override {
    host::reset_mouse_driver();
    ToolTest::TearDown();
  }
  // With the handler installed the driver owns the globals: the start
  // state goes through it too.
  static void start_at(int x, int y, int buttons) {
    driver_start_at(x + tessaro::kAreaLeft, y + tessaro::kAreaTop, buttons);
  }
  void pointer(int x, int y, int buttons) { driver(x + tessaro::kAreaLeft, y + tessaro::kAreaTop, buttons); }

  // The status line (64, 470)-(575, 479) of a screen.
  static Screen statusline(const Screen& s) {
    Screen out;
    for (int y = 470; y <= 479; ++y)
      for (int x = 64; x <= 575; ++x)
        out.push_back(s[static_cast<std::size_t>(y) * geometry::kScreenWidth + x]);
    return out;
  }
  static Screen status_of(const char* text) {
    const Screen saved = snapshot();
    resetviewport();
    if (text)
      tessaro::showstatus(text);
    else
      tessaro::resetstatus();
    const Screen s = statusline(snapshot());
    restore(saved);
    return s;
  }
};

TEST_F(Dispatch, StatusNamesTheToolWhileItRunsAndIdleAfter) {
  struct Case {
    int tool;
    const char* status;
  };
  const Case cases[] = {{2, "You are drawing with the 3D-BOX-function!"},
                        {9, "You are drawing with the FREEHAND-DRAW-function!"}};
  for (const Case& c : cases) {
    backend.shots.clear();
    start_at(100, 100, kLeft);
    shot();
    pointer(150, 100, kLeft);
    key(27);  // the relief box is cancelled; freehand ignores the key
    pointer(150, 100, 0);
    tessaro::Draw(15, 0, c.tool);
    host::clear_keys();
    ASSERT_EQ(backend.shots.size(), 1u);
    EXPECT_TRUE(statusline(backend.shots[0]) == status_of(c.status)) << c.status;
    EXPECT_TRUE(statusline(snapshot()) == status_of(nullptr)) << "idle text after tool " << c.tool;
  }
}

TEST_F(Dispatch, PointerIsConfinedToTheAreaOnlyWhileTheToolRuns) {
  // A freehand stroke pulled to the screen corner ends at the area's corner.
  tessaro::toolsettings[27] = 0;
  tessaro::toolsettings[28] = 1;
  start_at(20, 20, kLeft);
  driver(66 + 20, 2 + 20, kLeft);
  driver(0, 0, kLeft);
  driver(0, 0, 0);
  tessaro::Draw(15, 0, 9);
  expect_script_used_up();
  const Screen s = snapshot();
  EXPECT_EQ(height[area_pixel(s, 0, 0)], 15);
  EXPECT_EQ(height[area_pixel(s, 10, 10)], 15) << "the stroke runs to the corner";
  // Afterwards the whole screen is reachable and drawing is not clipped.
  host::mouse_move_to(0, 0);
  EXPECT_EQ(M_xpos.peek(), 0);
  EXPECT_EQ(M_ypos.peek(), 0);
  viewporttype vp;
  getviewsettings(&vp);
  EXPECT_EQ(vp.left, 0);
  EXPECT_EQ(vp.top, 0);
  EXPECT_EQ(vp.right, 639);
  EXPECT_EQ(vp.bottom, 479);
}

TEST_F(Dispatch, ToolsDrawInAreaCoordinatesClippedToTheArea) {
  // AREA-FILL through Draw: the seed is converted and the fill stays inside.
  const Screen before = snapshot();
  start_at(300, 200, kRight);
  pointer(300, 200, 0);
  tessaro::Draw(15, 4, 7);
  const Screen s = snapshot();
  EXPECT_EQ(height[area_pixel(s, 0, 0)], 4);
  EXPECT_EQ(height[area_pixel(s, 571, 464)], 4);
  EXPECT_EQ(s[1 * geometry::kScreenWidth + 65], before[1 * geometry::kScreenWidth + 65]);
  EXPECT_EQ(s[467 * geometry::kScreenWidth + 638], before[467 * geometry::kScreenWidth + 638]);
}

TEST_F(Dispatch, CommandNumbersDrawNothing) {
  const Screen before = snapshot();
  for (int tool : {0, 12, 13, 14}) {
    start_at(300, 200, kLeft);
    tessaro::Draw(15, 4, tool);
    EXPECT_TRUE(same_area(snapshot(), before)) << "tool " << tool;
  }
}

}  // namespace
