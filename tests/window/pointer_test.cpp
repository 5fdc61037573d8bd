// The pointer in a real window with quick hands: a stroke keeps its start
// when the pointer moves on at once after the press, and a pointer that
// leaves the drawing area right after a stroke is free again (the next click
// on an icon chooses the tool instead of painting at the area's edge), and a
// press in the same instant as a move counts where the pointer went.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "window/x_session.h"

namespace {

using namespace std::chrono_literals;

// Window pixels of the drawing area and of two icons.
constexpr int kAreaLeft = 66, kAreaTop = 2, kAreaRight = 637, kAreaBottom = 466;
const std::string kBoxIcon[] = {"15", "15"};
const std::string kFreehandIcon[] = {"15", "143"};

class QuickPointer : public xsession::Session {};

TEST_F(QuickPointer, AStrokeStartsWhereThePressWas) {
  ASSERT_TRUE(start());
  xclient::Picture before = screen();
  // FREEHAND-DRAW is the tool at start. The pointer moves on at once after
  // the press, 30 pixels a step.
  in_window({"mousemove", "200",       "300",   "sleep", "0.3",       "mousedown", "1",       "mousemove",
             "230",       "300",       "sleep", "0.01",  "mousemove", "260",       "300",     "sleep",
             "0.01",      "mousemove", "290",   "300",   "sleep",     "0.15",      "mouseup", "1"});
  std::this_thread::sleep_for(600ms);
  xclient::Picture after = screen();
  for (int x = 200; x <= 290; x += 10)
    EXPECT_NE(after.at(x, 300), before.at(x, 300)) << "nothing painted at " << x << ",300";
  support::RunResult r = quit();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
}

// A quick hand moves and presses in the same instant: the press is where the
// pointer went, whatever the program saw of the pointer before.
TEST_F(QuickPointer, APressInTheSameInstantAsAMoveIsWhereThePointerWent) {
  ASSERT_TRUE(start());
  for (int i = 0; i < 4; ++i) {
    in_window({"mousemove", kFreehandIcon[0], kFreehandIcon[1], "click", "1"});
    std::this_thread::sleep_for(300ms);
    const int rest_y = 100 + 100 * i;
    in_window({"mousemove", "300", std::to_string(rest_y)});
    std::this_thread::sleep_for(300ms);
    xclient::Picture before = screen();
    in_window({"mousemove", kBoxIcon[0], kBoxIcon[1], "click", "1"});
    std::this_thread::sleep_for(400ms);
    xclient::Picture after = screen();
    // The area left of where the pointer rested (its arrow is drawn there).
    EXPECT_TRUE(xsession::same_area(before, after, kAreaLeft, kAreaTop, 290, kAreaBottom))
        << "the press on the icon painted in the drawing area (try " << i + 1 << ")";
    EXPECT_FALSE(xsession::same_area(before, after, 0, 0, 30, 30))
        << "BOX was not chosen (try " << i + 1 << ")";
  }
  support::RunResult r = quit();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
}

struct Leave {
  const char* how;
  std::vector<std::string> steps;  // after the stroke's last move, with the button down
};

TEST_F(QuickPointer, LeavingTheAreaRightAfterAStrokeFreesThePointer) {
  ASSERT_TRUE(start());
  const std::vector<Leave> leaves = {
      {"at once after the release", {"mouseup", "1", "mousemove", kBoxIcon[0], kBoxIcon[1]}},
      {"20 ms after the release", {"mouseup", "1", "sleep", "0.02", "mousemove", kBoxIcon[0], kBoxIcon[1]}},
      {"40 ms after the release", {"mouseup", "1", "sleep", "0.04", "mousemove", kBoxIcon[0], kBoxIcon[1]}},
      {"40 ms before the release", {"mousemove", kBoxIcon[0], kBoxIcon[1], "sleep", "0.04", "mouseup", "1"}},
  };
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const std::string y = std::to_string(60 + 100 * i);
    in_window({"mousemove", kFreehandIcon[0], kFreehandIcon[1], "click", "1"});
    std::this_thread::sleep_for(400ms);
    std::vector<std::string> stroke = {"mousemove", "300",       y,       "sleep", "0.2",   "mousedown",
                                       "1",         "mousemove", "310",   y,       "sleep", "0.03",
                                       "mousemove", "320",       y,       "sleep", "0.03",  "mousemove",
                                       "330",       y,           "sleep", "0.05"};
    stroke.insert(stroke.end(), leaves[i].steps.begin(), leaves[i].steps.end());
    in_window(stroke);
    std::this_thread::sleep_for(500ms);
    xclient::Picture before = screen();
    xdotool({"click", "1"});
    std::this_thread::sleep_for(500ms);
    xclient::Picture after = screen();
    EXPECT_TRUE(xsession::same_area(before, after, kAreaLeft, kAreaTop, kAreaRight, kAreaBottom))
        << "the click on the icon painted in the drawing area (left " << leaves[i].how << ")";
    EXPECT_FALSE(xsession::same_area(before, after, 0, 0, 30, 30))
        << "BOX was not chosen (left " << leaves[i].how << ")";
  }
  support::RunResult r = quit();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
}

}  // namespace
