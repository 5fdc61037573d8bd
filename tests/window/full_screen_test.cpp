// The window's size in a real X session: Alt+Enter's full screen with and
// without a window manager shows the whole picture scaled and centred and
// gives the window back as it was, and a window made smaller than the
// screen shows the whole picture scaled down, its toolbar still in reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "support/case_name.h"
#include "window/x_session.h"

namespace {

using namespace std::chrono_literals;

struct Manager {
  const char* what;
  bool window_manager;
};

class FullScreen : public xsession::Session, public ::testing::WithParamInterface<Manager> {
 public:
  FullScreen() { window_manager_ = GetParam().window_manager; }
};

// Points of the 640x480 screen in the middle of flat areas (icons, colour
// cells, the drawing area, the status line), where any scaling shows the
// pixel's own colour.
const int kPoints[][2] = {{8, 8},     {24, 200},  {12, 232},  {50, 460},
                          {300, 200}, {600, 440}, {320, 474}, {610, 474}};

// Asks again every 100 ms until `done` holds or `seconds` have passed: a
// loaded machine takes its time to map, scale and redraw a window.
template <class Done>
bool settles(Done done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

TEST_P(FullScreen, ShowsThePictureScaledAndCentredAndComesBack) {
  ASSERT_TRUE(start());
  in_window({"mousemove", "620", "450"});
  std::this_thread::sleep_for(300ms);
  const xclient::Picture start = screen();
  Geometry before;
  ASSERT_TRUE(geometry(window_, before));
  xdotool({"key", "--window", window_, "alt+Return"});
  // At scale 2 the picture is 1280x960, 32 rows below the top.
  Geometry full;
  auto scaled_points_differ = [&] {
    const xclient::Picture shown = grab(0, 0, 1280, 1024);
    int differ = 0;
    for (const auto& p : kPoints) differ += shown.at(2 * p[0], 32 + 2 * p[1]) != start.at(p[0], p[1]);
    return differ;
  };
  settles(
      [&] {
        return geometry(window_, full) && full.w == 1280 && full.h == 1024 && scaled_points_differ() == 0;
      },
      8);
  ASSERT_TRUE(geometry(window_, full));
  EXPECT_EQ(full.w, 1280);
  EXPECT_EQ(full.h, 1024);
  const xclient::Picture shown = grab(0, 0, 1280, 1024);
  for (const auto& p : kPoints)
    EXPECT_EQ(shown.at(2 * p[0], 32 + 2 * p[1]), start.at(p[0], p[1])) << "at " << p[0] << "," << p[1];
  xdotool({"key", "--window", window_, "alt+Return"});
  Geometry after;
  settles([&] { return geometry(window_, after) && after.w == before.w && after.h == before.h; }, 8);
  ASSERT_TRUE(geometry(window_, after));
  EXPECT_EQ(after.w, before.w);
  EXPECT_EQ(after.h, before.h);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  // The pointer has not moved, but in full screen it stood over another
  // point of the picture: moved again, it shows where it was.
  in_window({"mousemove", "600", "440"});
  in_window({"mousemove", "620", "450"});
  xclient::Picture back;
  settles([&] { return xsession::same_area(back = screen(), start, 0, 0, 639, 479); }, 5);
  int differ = 0, x1 = 640, y1 = 480, x2 = -1, y2 = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (back.at(x, y) != start.at(x, y)) {
        ++differ;
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
      }
  EXPECT_EQ(differ, 0) << "the window does not show the picture as before: " << x1 << "," << y1 << " to "
                       << x2 << "," << y2;
  support::RunResult r = quit();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
}

INSTANTIATE_TEST_SUITE_P(Managers, FullScreen,
                         ::testing::Values(Manager{"none", false}, Manager{"openbox", true}),
                         [](const ::testing::TestParamInfo<Manager>& info) {
                           return support::case_name(info.index, info.param.what);
                         });

class SmallWindow : public xsession::Session {};

TEST_F(SmallWindow, ShowsTheWholePictureScaledDown) {
  ASSERT_TRUE(start());
  in_window({"mousemove", "620", "450"});
  std::this_thread::sleep_for(300ms);
  const xclient::Picture start = screen();
  xdotool({"windowsize", window_, "500", "300"});
  std::this_thread::sleep_for(1000ms);
  Geometry g;
  ASSERT_TRUE(geometry(window_, g));
  ASSERT_EQ(g.w, 500);
  ASSERT_EQ(g.h, 300);
  // 500x300 holds the picture at 5/8: 400x300, 50 columns from the left.
  const xclient::Picture shown = grab(g.x, g.y, 500, 300);
  for (const auto& p : kPoints)
    EXPECT_EQ(shown.at(50 + p[0] * 5 / 8, p[1] * 5 / 8), start.at(p[0], p[1]))
        << "at " << p[0] << "," << p[1];
  // The BOX icon, where it shows now, chooses BOX.
  in_window({"mousemove", std::to_string(50 + 15 * 5 / 8), std::to_string(15 * 5 / 8), "click", "1"});
  std::this_thread::sleep_for(400ms);
  xdotool({"windowsize", window_, "640", "480"});
  std::this_thread::sleep_for(800ms);
  in_window({"mousemove", "620", "450"});
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(xsession::same_area(start, screen(), 0, 0, 30, 30)) << "BOX was not chosen";
  support::RunResult r = quit();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
}

}  // namespace
