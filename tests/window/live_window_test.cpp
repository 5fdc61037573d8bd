// F2's live view in a real window on displays of two sizes, without a
// window manager: its window lies wholly on the display, and the main
// window keeps the keyboard and reads its own drags while it is open.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/case_name.h"
#include "window/x_session.h"

namespace {

using namespace std::chrono_literals;

struct Display {
  const char* size;
  int width, height;
  const char* scale;  // empty: the program's own choice (2 on 1280x1024)
};

class LiveWindow : public xsession::Session, public ::testing::WithParamInterface<Display> {
 public:
  LiveWindow() {
    screen_size_ = GetParam().size;
    scale_ = GetParam().scale;
  }

 protected:
  // A box dragged from (x, y) 100 by 60 pixels and closed with a click, in
  // window pixels at scale 1.
  void box(int x, int y) {
    const std::string x1 = std::to_string(x), y1 = std::to_string(y);
    const std::string x2 = std::to_string(x + 100), y2 = std::to_string(y + 60);
    in_window({"mousemove", x1,          y1,          "sleep",     "0.2",   "mousedown", "1",       "sleep",
               "0.1",       "mousemove", x2,          y1,          "sleep", "0.1",       "mouseup", "1",
               "sleep",     "0.2",       "mousemove", x2,          y2,      "sleep",     "0.2",     "click",
               "1",         "sleep",     "0.2",       "mousemove", "620",   "450"});
    std::this_thread::sleep_for(500ms);
  }
};

TEST_P(LiveWindow, OpensOnTheDisplayAndLeavesTheKeyboardAndTheMouseToTheMainWindow) {
  ASSERT_TRUE(start());
  const bool scale_one = std::string(GetParam().scale) == "1";
  if (scale_one) {
    in_window({"mousemove", "15", "15", "click", "1"});  // BOX
    std::this_thread::sleep_for(400ms);
    box(80, 60);  // without the live view, for comparison
  }
  xdotool({"key", "--window", window_, "F2"});
  std::string live;
  for (int i = 0; i < 50 && live.empty(); ++i) {
    std::this_thread::sleep_for(100ms);
    live = find_window("live stereogram");
  }
  ASSERT_FALSE(live.empty()) << "the live view's window did not appear";
  std::this_thread::sleep_for(500ms);
  Geometry g;
  ASSERT_TRUE(geometry(live, g));
  EXPECT_GE(g.x, 0);
  EXPECT_GE(g.y, 0);
  EXPECT_LE(g.x + g.w, GetParam().width) << "at " << g.x << "," << g.y << " " << g.w << "x" << g.h;
  EXPECT_LE(g.y + g.h, GetParam().height) << "at " << g.x << "," << g.y << " " << g.w << "x" << g.h;
  EXPECT_GE(g.w, 320);
  EXPECT_GE(g.h, 240);
  const std::string focus = xdotool({"getwindowfocus", "-f"}).out;
  EXPECT_NE(focus.substr(0, live.size()), live)
      << "the live view took the keyboard (" << focus << " main " << window_ << ")";

  if (scale_one) {
    xclient::Picture before = screen();
    box(80, 260);
    xclient::Picture after = screen();
    // The same box, 200 rows lower: its drag was read whole.
    int differ = 0, painted = 0;
    for (int y = 50; y < 140; ++y)
      for (int x = 66; x < 300; ++x) {
        differ += after.at(x, y + 200) != after.at(x, y);
        painted += after.at(x, y + 200) != before.at(x, y + 200);
      }
    EXPECT_GT(painted, 0) << "no box was drawn with the live view open";
    EXPECT_EQ(differ, 0) << "the box drawn with the live view open differs from the one before";
  }
  support::RunResult r = quit();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
}

INSTANTIATE_TEST_SUITE_P(Displays, LiveWindow,
                         ::testing::Values(Display{"1024x768", 1024, 768, "1"},
                                           Display{"1280x1024", 1280, 1024, ""}),
                         [](const ::testing::TestParamInfo<Display>& info) {
                           return support::case_name(info.index, info.param.size);
                         });

}  // namespace
