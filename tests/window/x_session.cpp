#include "window/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace xsession {

namespace {

using namespace std::chrono_literals;

}  // namespace

void Session::SetUp() {
  const std::string xvfb_path = xvfb::find_program("Xvfb");
  xdotool_path_ = xvfb::find_program("xdotool");
  if (xvfb_path.empty() || xdotool_path_.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  if (!server_.start(xvfb_path, 500 + getpid() % 400)) FAIL() << "could not start Xvfb";
  display_ = server_.display();
}

void Session::TearDown() {
  if (running_) {
    int pid = std::atoi(xdotool({"getwindowpid", window_}).out.c_str());
    if (pid > 0) kill(pid, SIGTERM);
  }
  if (program_.joinable()) program_.join();
  x_.reset();
  server_.stop();
}

bool Session::start(const std::vector<std::pair<std::string, std::string>>& env) {
  support::RunOptions o;
  o.cwd = dir_.path();
  o.env = {{"DISPLAY", display_},
           {"TESSARO_SCALE", "1"},
           {"SDL_VIDEODRIVER", "x11"},
           {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
  o.env.insert(o.env.end(), env.begin(), env.end());
  o.unset_env = {"TESSARO_SCRIPT", "WAYLAND_DISPLAY"};
  o.timeout_s = 120;
  ended_ = false;
  program_ = std::thread([this, o] {
    result_ = support::run_program(o);
    ended_ = true;
  });
  running_ = true;
  // A minute at most: a sanitizer build on a busy machine starts slowly.
  for (int i = 0; i < 600 && window_.empty() && !ended_; ++i) {
    support::RunResult r = xdotool({"search", "--onlyvisible", "--name", "^Tessaro"});
    if (r.exit_status == 0 && !r.out.empty())
      window_ = r.out.substr(0, r.out.find('\n'));
    else
      std::this_thread::sleep_for(100ms);
  }
  if (window_.empty()) {
    if (ended_) {
      program_.join();
      running_ = false;
      ADD_FAILURE() << "the program ended before its window appeared\n" << support::describe(result_);
    } else {
      ADD_FAILURE() << "no window titled Tessaro appeared";
    }
    return false;
  }
  x_ = std::make_unique<xclient::Connection>(display_);
  if (!x_->ok() || !x_->window_origin(window_, origin_x_, origin_y_)) {
    ADD_FAILURE() << "cannot reach the window on " << display_;
    return false;
  }
  std::this_thread::sleep_for(500ms);
  xdotool({"key", "--window", window_, "Escape"});  // the title panel waits for a key
  std::this_thread::sleep_for(800ms);
  return true;
}

support::RunResult Session::quit() {
  xdotool({"key", "--window", window_, "Escape"});
  std::this_thread::sleep_for(300ms);
  xdotool({"key", "--window", window_, "y"});  // the window may be gone before the key is up
  if (program_.joinable()) program_.join();
  running_ = false;
  return result_;
}

support::RunResult Session::xdotool(std::vector<std::string> args) {
  support::RunOptions o;
  o.binary = xdotool_path_;
  o.args = std::move(args);
  o.env = {{"DISPLAY", display_}};
  o.timeout_s = 20;
  return support::run_program(o);
}

support::RunResult Session::in_window(const std::vector<std::string>& args) {
  std::vector<std::string> full;
  for (const std::string& a : args) {
    full.push_back(a);
    if (a == "mousemove") {
      full.push_back("--window");
      full.push_back(window_);
    }
  }
  return xdotool(full);
}

xclient::Picture Session::screen() {
  return x_->grab(origin_x_, origin_y_, 640, 480);
}

std::string Session::title() {
  support::RunResult r = xdotool({"getwindowname", window_});
  std::string t = r.out;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

bool same_area(const xclient::Picture& a, const xclient::Picture& b, int x1, int y1, int x2, int y2) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

}  // namespace xsession
