/*
 * Runs the program under test inside its own X server, sends it input through xdotool and reads
 * pixels back over a separate X connection. SetUp brings up the server and, when asked, a window
 * manager. start() launches the program on a thread, finds its window and sets window_, x_ and the
 * origin, which screen() and in_window() depend on. quit() and wait_for_end() join that thread
 * before they read result_. TearDown ends what is left, clients before the server.
 */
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
  if (!server_.start(xvfb_path, screen_size_)) FAIL() << "could not start Xvfb";
  display_ = server_.display();
  if (window_manager_) {
    const std::string openbox = xvfb::find_program("openbox");
    if (openbox.empty()) GTEST_SKIP() << "openbox is not installed";
    // The path and this string are built before the fork, so the child makes nothing but system
    // calls until execve replaces it.
    const std::string display = "DISPLAY=" + display_;
    window_manager_pid_ = fork();
    if (window_manager_pid_ == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      char* const argv[] = {const_cast<char*>("openbox"), nullptr};
      // The manager gets DISPLAY and nothing else from the test's environment, so a developer's
      // own settings do not reach it.
      char* const envp[] = {const_cast<char*>(display.c_str()), nullptr};
      execve(openbox.c_str(), argv, envp);
      // Reached when execve fails; _exit skips the exit handlers and buffered output copied from
      // the test process.
      _exit(127);
    }
    // The manager has taken the screen once it names its window on the root.
    const std::string xprop = xvfb::find_program("xprop");
    bool ready = false;
    // Up to 100 tries, 100 ms apart. Without xprop the loop is not entered, ready stays false and
    // the set-up fails below.
    for (int i = 0; i < 100 && !ready && !xprop.empty(); ++i) {
      support::RunOptions o;
      o.binary = xprop;
      o.args = {"-root", "_NET_SUPPORTING_WM_CHECK"};
      o.env = {{"DISPLAY", display_}};
      o.timeout_s = 10;
      ready = support::run_program(o).out.find("window id") != std::string::npos;
      if (!ready) std::this_thread::sleep_for(100ms);
    }
    if (!ready) FAIL() << "openbox did not take the screen (is xprop installed?)";
  }
}

void Session::TearDown() {
  if (running_) {
    int pid = std::atoi(xdotool({"getwindowpid", window_}).out.c_str());
    // atoi gives 0 for empty output, and kill(0, ...) would signal the test's own process group.
    if (pid > 0) kill(pid, SIGTERM);
  }
  // A std::thread destroyed while joinable terminates the process, and this one writes to members
  // of the fixture, so it must end first.
  if (program_.joinable()) program_.join();
  x_.reset();
  if (window_manager_pid_ > 0) {
    kill(window_manager_pid_, SIGTERM);
    waitpid(window_manager_pid_, nullptr, 0);
  }
  server_.stop();
}

bool Session::start(const std::vector<std::pair<std::string, std::string>>& env) {
  support::RunOptions o;
  o.cwd = dir_.path();
  o.env = {{"DISPLAY", display_}, {"SDL_VIDEODRIVER", "x11"}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
  if (!scale_.empty()) o.env.emplace_back("TESSARO_SCALE", scale_);
  o.env.insert(o.env.end(), env.begin(), env.end());
  o.unset_env = {"TESSARO_SCRIPT", "WAYLAND_DISPLAY"};
  // An empty scale_ also removes a value inherited from the shell, which would otherwise decide
  // the scale.
  if (scale_.empty()) o.unset_env.push_back("TESSARO_SCALE");
  o.timeout_s = 120;
  // Cleared before the thread exists; done afterwards, it could wipe out the true set by a program
  // that ended at once.
  ended_ = false;
  // The options are copied into the thread because start() returns while it runs. result_ is
  // written before ended_, so a true ended_ means the result is complete.
  program_ = std::thread([this, o] {
    result_ = support::run_program(o);
    ended_ = true;
  });
  running_ = true;
  // A minute at most: a sanitizer build on a busy machine starts slowly.
  for (int i = 0; i < 600 && window_.empty() && !ended_; ++i) {
    // The pattern is anchored, so a title with the word further along does not match. Of several
    // ids, one per line, the first is taken.
    support::RunResult r = xdotool({"search", "--onlyvisible", "--name", "^Tessaro"});
    if (r.exit_status == 0 && !r.out.empty())
      window_ = r.out.substr(0, r.out.find('\n'));
    else
      std::this_thread::sleep_for(100ms);
  }
  if (window_.empty()) {
    if (ended_) {
      program_.join();
      // Tells TearDown that there is no process left to signal.
      running_ = false;
      ADD_FAILURE() << "the program ended before its window appeared\n" << support::describe(result_);
    } else {
      ADD_FAILURE() << "no window titled Tessaro appeared";
    }
    return false;
  }
  x_ = std::make_unique<xclient::Connection>(display_);
  // The origin is read once, here, and screen() keeps using it. A test that moves the window has
  // to give grab() the new place.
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
  // The pause lets the question come up before its answer is sent.
  std::this_thread::sleep_for(300ms);
  xdotool({"key", "--window", window_, "y"});  // the window may be gone before the key is up
  if (program_.joinable()) program_.join();
  running_ = false;
  return result_;
}

support::RunResult Session::wait_for_end() {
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
    // The option must follow the command word directly: mousemove 10 20 click 1 becomes mousemove
    // --window ID 10 20 click 1.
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

xclient::Picture Session::grab(int x, int y, int width, int height) {
  return x_->grab(x, y, width, height);
}

std::string Session::title() {
  support::RunResult r = xdotool({"getwindowname", window_});
  std::string t = r.out;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

std::string Session::find_window(const std::string& pattern) {
  support::RunResult r = xdotool({"search", "--onlyvisible", "--name", pattern});
  if (r.exit_status != 0 || r.out.empty()) return {};
  return r.out.substr(0, r.out.find('\n'));
}

bool Session::geometry(const std::string& id, Geometry& g) {
  support::RunResult r = xdotool({"getwindowgeometry", "--shell", id});
  if (r.exit_status != 0) return false;
  int found = 0;
  std::size_t at = 0;
  while (at < r.out.size()) {
    std::size_t end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    const std::string line = r.out.substr(at, end - at);
    at = end + 1;
    // Each line is KEY=value. For WIDTH=640, eq is 5 and the number is read from index 6; keys
    // other than the four below are skipped.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    int* field = key == "X"        ? &g.x
                 : key == "Y"      ? &g.y
                 : key == "WIDTH"  ? &g.w
                 : key == "HEIGHT" ? &g.h
                                   : nullptr;
    if (field) {
      *field = value;
      ++found;
    }
  }
  // All four values must have been seen. On false, g may already hold some of them.
  return found == 4;
}

bool same_area(const xclient::Picture& a, const xclient::Picture& b, int x1, int y1, int x2, int y2) {
  // Pictures of different size count as different. The rectangle itself is not clipped here, and
  // one with x2 below x1 compares nothing and gives true.
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

}  // namespace xsession
