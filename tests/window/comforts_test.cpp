// The window's comforts with real X events: the wheel turns the foreground
// level as the Up key does, and the title marks a picture with changes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "window/x_session.h"
#include "window/xvfb.h"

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

namespace {

// The close button: at once while nothing is unsaved (the title shows no
// `*`), otherwise after a question that can also go back to the picture.
class CloseButton : public xsession::Session {
 protected:
  // The question's window (titled "Tessaro"), from the X server's tree.
  std::string question() {
    support::RunOptions o;
    o.binary = xvfb::find_program("xwininfo");
    o.args = {"-root", "-tree"};
    o.env = {{"DISPLAY", display_}};
    o.timeout_s = 10;
    for (int i = 0; i < 50 && !o.binary.empty(); ++i) {
      const std::string tree = support::run_program(o).out;
      const std::size_t at = tree.find("\"Tessaro\":");
      if (at != std::string::npos) {
        const std::size_t line = tree.rfind('\n', at) + 1;
        const std::size_t id = tree.find("0x", line);
        return std::to_string(std::stoul(tree.substr(id, at - id), nullptr, 16));
      }
      std::this_thread::sleep_for(100ms);
    }
    return {};
  }
};

TEST_F(CloseButton, AsksFirstWhileChangesAreNotSaved) {
  ASSERT_TRUE(start());
  in_window({"mousemove", "300", "300", "click", "1"});  // a freehand dot
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(title(), "Tessaro *");
  ASSERT_TRUE(ask_to_close(window_));
  std::string q = question();
  ASSERT_FALSE(q.empty()) << "no question came";
  xdotool({"key", "--window", q, "Escape"});  // go back
  std::this_thread::sleep_for(800ms);
  EXPECT_TRUE(running()) << "going back ended the program";
  ASSERT_TRUE(ask_to_close(window_));
  q = question();
  ASSERT_FALSE(q.empty()) << "no question came the second time";
  xdotool({"key", "--window", q, "Return"});  // quit
  support::RunResult r = wait_for_end();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
}

TEST_F(CloseButton, ClosesAtOnceWithNothingUnsaved) {
  ASSERT_TRUE(start());
  ASSERT_EQ(title(), "Tessaro");
  ASSERT_TRUE(ask_to_close(window_));
  support::RunResult r = wait_for_end();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
}

}  // namespace
