// The SDL2 window as people use it, under a virtual X server with real X
// key events: start, dismiss the title, quit with ESC and Y.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/case_name.h"
#include "support/run.h"
#include "window/xvfb.h"

namespace {

using namespace std::chrono_literals;

// A private X server on a display number nobody uses.
class XServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string xvfb_path = xvfb::find_program("Xvfb");
    xdotool_ = xvfb::find_program("xdotool");
    if (xvfb_path.empty() || xdotool_.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!server_.start(xvfb_path)) FAIL() << "could not start Xvfb";
    display_ = server_.display();
  }

  void TearDown() override { server_.stop(); }

  support::RunResult xdotool(std::vector<std::string> args) {
    support::RunOptions o;
    o.binary = xdotool_;
    o.args = std::move(args);
    o.env = {{"DISPLAY", display_}};
    o.timeout_s = 10;
    return support::run_program(o);
  }

  // The window id once the program's window exists, or empty.
  std::string wait_for_window() {
    for (int i = 0; i < 300; ++i) {
      support::RunResult r = xdotool({"search", "--onlyvisible", "--name", "^Tessaro$"});
      if (r.exit_status == 0 && !r.out.empty()) return r.out.substr(0, r.out.find('\n'));
      std::this_thread::sleep_for(100ms);
    }
    return {};
  }

  // Runs tessaro in the background in `dir`; the result lands in `result`.
  std::thread start_program(const support::TempDir& dir, support::RunResult& result,
                            const char* scale = "1") {
    support::RunOptions o;
    o.cwd = dir.path();
    // Only the X server of the test, and no session bus to start on the way.
    o.env = {{"DISPLAY", display_},
             {"TESSARO_SCALE", scale},
             {"SDL_VIDEODRIVER", "x11"},
             {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    o.unset_env = {"TESSARO_SCRIPT", "WAYLAND_DISPLAY"};
    o.timeout_s = 60;
    return std::thread([o, &result] { result = support::run_program(o); });
  }

  std::string xdotool_, display_;
  xvfb::Server server_;
};

TEST_F(XServer, EscapeThenYQuitsNormally) {
  support::TempDir dir;
  support::RunResult result;
  std::thread program = start_program(dir, result);
  std::string window = wait_for_window();
  EXPECT_FALSE(window.empty()) << "no window titled Tessaro appeared";
  if (!window.empty()) {
    for (const char* key : {"Escape", "Escape", "y"}) {
      std::this_thread::sleep_for(300ms);
      xdotool({"key", "--window", window, key});
    }
  }
  program.join();
  EXPECT_EQ(result.exit_status, 0) << support::describe(result);
  EXPECT_FALSE(dir.exists("RDS_SWAP.DAT"));
  EXPECT_NE(result.out.find("Tessaro"), std::string::npos) << result.out;  // the exit text
}

TEST_F(XServer, AMouseClickDismissesTheTitle) {
  support::TempDir dir;
  support::RunResult result;
  std::thread program = start_program(dir, result);
  std::string window = wait_for_window();
  EXPECT_FALSE(window.empty());
  if (!window.empty()) {
    // A click that comes before the title waits is lost, as it should be;
    // so click a few times, well apart (those that reach the main loop are
    // dots of freehand drawing). If no click got through, the ESC below
    // would only dismiss the title and the Y would do nothing.
    xdotool({"mousemove", "--window", window, "320", "300"});
    for (int i = 0; i < 4; ++i) {
      std::this_thread::sleep_for(1000ms);
      xdotool({"click", "1"});
    }
    // The quit question opens only in the main loop, after the title.
    for (const char* key : {"Escape", "y"}) {
      std::this_thread::sleep_for(300ms);
      xdotool({"key", "--window", window, key});
    }
  }
  program.join();
  EXPECT_EQ(result.exit_status, 0) << support::describe(result);
  EXPECT_FALSE(dir.exists("RDS_SWAP.DAT"));
}

TEST_F(XServer, SigtermEndsLikeANormalQuit) {
  support::TempDir dir;
  support::RunResult result;
  std::thread program = start_program(dir, result);
  std::string window = wait_for_window();
  EXPECT_FALSE(window.empty());
  if (!window.empty()) {
    support::RunResult pid = xdotool({"getwindowpid", window});
    int p = std::atoi(pid.out.c_str());
    EXPECT_GT(p, 0) << support::describe(pid);
    if (p > 0) kill(p, SIGTERM);
  }
  program.join();
  EXPECT_EQ(result.exit_status, 0) << support::describe(result);
  EXPECT_FALSE(dir.exists("RDS_SWAP.DAT"));
}

// F2 opens the live view's window to the right of the main one, F2 again
// closes it, and the program ends as usual.
TEST_F(XServer, F2OpensTheLiveViewClearOfTheWindowAndF2ClosesIt) {
  support::TempDir dir;
  support::RunResult result;
  std::thread program = start_program(dir, result);
  std::string window = wait_for_window();
  EXPECT_FALSE(window.empty());
  auto live_windows = [&] { return xdotool({"search", "--onlyvisible", "--name", "live stereogram"}).out; };
  // Where a window's top-left corner is: {x, y}.
  auto corner = [&](const std::string& id) {
    std::string g = xdotool({"getwindowgeometry", id}).out;
    std::size_t at = g.find("Position: ");
    if (at == std::string::npos) return std::pair<int, int>{-1, -1};
    std::size_t comma = g.find(',', at);
    return std::pair<int, int>{std::atoi(g.c_str() + at + 10), std::atoi(g.c_str() + comma + 1)};
  };
  if (!window.empty()) {
    std::this_thread::sleep_for(300ms);
    xdotool({"key", "--window", window, "Return"});  // the title goes
    std::this_thread::sleep_for(300ms);
    xdotool({"key", "--window", window, "F2"});
    std::string live;
    for (int i = 0; i < 50 && live.empty(); ++i) {
      std::this_thread::sleep_for(100ms);
      live = live_windows();
    }
    EXPECT_FALSE(live.empty()) << "no live view window appeared";
    if (!live.empty()) {
      // The display has room below the window (not beside it): the view
      // goes there, clear of the main window.
      const auto [lx, ly] = corner(live.substr(0, live.find('\n')));
      const auto [mx, my] = corner(window);
      EXPECT_TRUE(lx >= mx + 640 || ly >= my + 480)
          << "the live view at " << lx << "," << ly << " covers the window";
    }
    xdotool({"key", "--window", window, "F2"});
    for (int i = 0; i < 50 && !live.empty(); ++i) {
      std::this_thread::sleep_for(100ms);
      live = live_windows();
    }
    EXPECT_TRUE(live.empty()) << "the live view window stayed";
    for (const char* key : {"Escape", "y"}) {
      std::this_thread::sleep_for(300ms);
      xdotool({"key", "--window", window, key});
    }
  }
  program.join();
  EXPECT_EQ(result.exit_status, 0) << support::describe(result);
}

struct ScaleCase {
  const char* setting;
  const char* geometry;  // of the window
  bool complaint;        // a message about the setting on stderr
};

class WindowScale : public XServer, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WindowScale, FollowsTessaroScale) {
  support::TempDir dir;
  support::RunResult result;
  std::thread program = start_program(dir, result, GetParam().setting);
  std::string window = wait_for_window();
  EXPECT_FALSE(window.empty());
  if (!window.empty()) {
    support::RunResult g = xdotool({"getwindowgeometry", window});
    EXPECT_NE(g.out.find(std::string("Geometry: ") + GetParam().geometry), std::string::npos) << g.out;
    int p = std::atoi(xdotool({"getwindowpid", window}).out.c_str());
    if (p > 0) kill(p, SIGTERM);
  }
  program.join();
  EXPECT_EQ(result.exit_status, 0) << support::describe(result);
  EXPECT_EQ(result.err.find("TESSARO_SCALE must be") != std::string::npos, GetParam().complaint)
      << result.err;
}

// The virtual screen is 1280x1024: the largest scale that fits is 2.
INSTANTIATE_TEST_SUITE_P(Settings, WindowScale,
                         ::testing::Values(ScaleCase{"2", "1280x960", false},
                                           ScaleCase{"", "1280x960", false}, ScaleCase{"9", "1280x960", true},
                                           ScaleCase{"two", "1280x960", true},
                                           ScaleCase{"1", "640x480", false}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                           return support::case_name(
                               info.index, *info.param.setting ? std::string("Scale ") + info.param.setting
                                                               : "ScaleEmpty");
                         });

}  // namespace

namespace {

TEST(NoDisplay, GraphicsErrorAndStatus1InsteadOfAnInvisibleWindow) {
  support::TempDir dir;
  support::RunOptions o;
  o.cwd = dir.path();
  o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "TESSARO_SCRIPT", "SDL_VIDEODRIVER"};
  o.timeout_s = 20;
  support::RunResult r = support::run_program(o);
  EXPECT_EQ(r.exit_status, 1) << support::describe(r);
  EXPECT_EQ(r.out, "Graphics error.\n");
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

}  // namespace
