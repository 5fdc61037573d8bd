/*
 * Turns calls such as key() and pointer() into closures queued in `backend`, so a test writes its
 * whole script first and then calls the code under test. That code runs the closures itself, from
 * inside its own waiting polls, on the same thread. Only start_at() and driver_start_at() act at
 * once, setting the state the code finds on entry. The mouse globals and the key queue outlive a
 * test, so both SetUp() and TearDown() reset them.
 */
#include "support/scripted_test.h"

#include <algorithm>

#include "host/host.h"
#include "host/mouse_driver.h"
#include "screen/graphics.h"
#include "screen/mouse.h"

namespace support {

void ScriptedTest::SetUp() {
  ASSERT_TRUE(open_device(fonts_));
  host::clear_keys();
  M_buttonstatus.store(0);
  host::install_backend(&backend);
}

void ScriptedTest::TearDown() {
  // Comes first because the host holds a pointer to a member that dies with the fixture.
  host::install_backend(nullptr);
  host::clear_keys();
  M_buttonstatus.store(0);
  if (dir_) {
    std::error_code error;
    // The error_code form does not throw, and ADD_FAILURE does not return, so the device is closed
    // even when this fails. The directory is left before dir_ goes.
    std::filesystem::current_path(old_cwd_, error);
    if (error) ADD_FAILURE() << "cannot go back to " << old_cwd_;
    dir_.reset();
  }
  closegraph();
}

void ScriptedTest::key(int code) {
  backend.add([code] { host::push_key(code); });
}

void ScriptedTest::keys(std::vector<int> codes) {
  backend.add([codes = std::move(codes)] {
    for (int c : codes) host::push_key(c);
  });
}

void ScriptedTest::type(const std::string& text) {
  // Without the cast a character above 127 could become a negative code where char is signed: byte
  // 0xE4 must arrive as 228, not -28.
  for (char c : text) key(static_cast<unsigned char>(c));
}

void ScriptedTest::extended(int scan) {
  backend.add([scan] { host::push_extended_key(scan); });
}

void ScriptedTest::pointer(int x, int y, int buttons) {
  backend.add([x, y, buttons] {
    M_xpos.store(x);
    M_ypos.store(y);
    M_buttonstatus.store(buttons);
  });
}

void ScriptedTest::move(int x, int y) {
  backend.add([x, y] {
    M_xpos.store(x);
    M_ypos.store(y);
  });
}

void ScriptedTest::buttons(int b) {
  backend.add([b] { M_buttonstatus.store(b); });
}

void ScriptedTest::driver(int x, int y, int buttons) {
  backend.add([x, y, buttons] {
    host::mouse_set_buttons(buttons);
    host::mouse_move_to(x, y);
  });
}

void ScriptedTest::driver_move(int x, int y) {
  backend.add([x, y] { host::mouse_move_to(x, y); });
}

void ScriptedTest::driver_buttons(int b) {
  backend.add([b] { host::mouse_set_buttons(b); });
}

void ScriptedTest::idle(int steps) {
  // An empty step still costs a full round of waiting polls: idle(3) with a settle of 2 lasts 6.
  for (int i = 0; i < steps; ++i) backend.add([] {});
}

void ScriptedTest::then(std::function<void()> step) {
  backend.add(std::move(step));
}

void ScriptedTest::start_at(int x, int y, int buttons) {
  M_xpos.store(x);
  M_ypos.store(y);
  M_buttonstatus.store(buttons);
}

void ScriptedTest::driver_start_at(int x, int y, int buttons) {
  host::mouse_move_to(x, y);
  host::mouse_set_buttons(buttons);
}

void ScriptedTest::expect_script_used_up() const {
  EXPECT_TRUE(backend.used_up()) << backend.steps.size() << " steps not taken";
  EXPECT_FALSE(host::key_waiting()) << "a key was left unread";
}

int ScriptedTest::count_of(int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += px(x, y) == c;
  return n;
}

int ScriptedTest::count_not(int x1, int y1, int x2, int y2, int c) {
  // Both corners count, so (0, 0)-(9, 4) has 10 * 5 = 50 pixels; if 12 have colour c, the result
  // is 38.
  return (x2 - x1 + 1) * (y2 - y1 + 1) - count_of(x1, y1, x2, y2, c);
}

void ScriptedTest::enter_temp_dir() {
  dir_ = std::make_unique<TempDir>();
  // Must be read before the switch below, since TearDown() returns to it.
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_->path());
}

std::vector<std::string> ScriptedTest::files() const {
  std::vector<std::string> names;
  // Needs enter_temp_dir() first, as dir_ is null until then. The iterator's order is unspecified,
  // hence the sort.
  for (const auto& e : std::filesystem::directory_iterator(dir_->path()))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace support
