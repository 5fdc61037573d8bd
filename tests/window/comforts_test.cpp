// The window's comforts with real X events: the wheel turns the foreground
// level as the Up key does, and the title marks a picture with changes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "window/x_session.h"

namespace {

using namespace std::chrono_literals;

class Comforts : public xsession::Session {};

TEST_F(Comforts, TheWheelTurnsTheLevelAndTheTitleMarksChanges) {
  ASSERT_TRUE(start());
  EXPECT_EQ(title(), "Tessaro");
  in_window({"mousemove", "300", "300"});
  std::this_thread::sleep_for(300ms);
  xclient::Picture start = screen();
  xdotool({"click", "4"});  // a notch up
  std::this_thread::sleep_for(400ms);
  xclient::Picture wheeled = screen();
  EXPECT_FALSE(xsession::same_area(start, wheeled, 0, 227, 63, 479)) << "the colour bar did not change";
  xdotool({"key", "--window", window_, "Down"});  // back as the key goes
  std::this_thread::sleep_for(400ms);
  EXPECT_TRUE(xsession::same_area(start, screen(), 0, 227, 63, 479)) << "the wheel and Down do not match";
  xdotool({"click", "1"});  // a freehand dot
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(title(), "Tessaro *");
  support::RunResult r = quit();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
}

}  // namespace
