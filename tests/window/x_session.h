// A window session for tests: a private X server, the program running in
// it at scale 1 (window pixels are screen pixels), xdotool for input as a
// person gives it, and the screen read back from the X server.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/run.h"
#include "window/xvfb.h"
#include "x_client.h"

namespace xsession {

class Session : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program in `dir_` and waits for its window and the main
  // screen (the title dismissed). False (with a test failure) otherwise.
  bool start(const std::vector<std::pair<std::string, std::string>>& env = {});
  // Ends the program as a user does (ESC, Y) and returns how it ended.
  support::RunResult quit();

  support::RunResult xdotool(std::vector<std::string> args);
  // xdotool with "--window ID" after each mousemove, so that coordinates
  // are window pixels: {"mousemove", "10", "20", "click", "1"}.
  support::RunResult in_window(const std::vector<std::string>& args);
  // The whole window as it shows now.
  xclient::Picture screen();
  // The window manager's close button on a window.
  bool ask_to_close(const std::string& id) { return x_->ask_to_close(id); }
  // Whether the program still runs.
  bool running() const { return !ended_; }
  // Waits (at most `seconds`) for the program to end; its result.
  support::RunResult wait_for_end();
  // A rectangle of the whole X screen as it shows now.
  xclient::Picture grab(int x, int y, int width, int height);
  // The window's title as X knows it.
  std::string title();
  // The first visible window whose name matches `pattern`, or empty.
  std::string find_window(const std::string& pattern);
  struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // Where a window is on the screen, from xdotool; false when unknown.
  bool geometry(const std::string& id, Geometry& g);

  // Set before SetUp (in the fixture's constructor): the X screen's size,
  // the scale the program is started with (empty: its own choice) and
  // whether a window manager (openbox) runs.
  std::string screen_size_ = "1280x1024";
  std::string scale_ = "1";
  bool window_manager_ = false;

  support::TempDir dir_;
  std::string display_, window_;

 private:
  std::string xdotool_path_;
  xvfb::Server server_;
  pid_t window_manager_pid_ = -1;
  std::unique_ptr<xclient::Connection> x_;
  int origin_x_ = 0, origin_y_ = 0;
  std::thread program_;
  support::RunResult result_;
  bool running_ = false;
  std::atomic<bool> ended_{false};  // the program has ended (set by its thread)
};

// The pixels of the rectangle (corners inclusive) are the same in both.
bool same_area(const xclient::Picture& a, const xclient::Picture& b, int x1, int y1, int x2, int y2);

}  // namespace xsession
