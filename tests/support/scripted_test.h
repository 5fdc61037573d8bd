// The base of the fixtures that drive the program's own code with
// scripted input, the way a person would: the graphics device open, a
// backend that hands over one step each time the code has waited
// `settle` polls in a row (keys, pointer states, a look at the screen),
// the screen read back, and on request a fresh current directory whose
// files a test reads. The fixtures of the layers add the program state
// their code needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/device.h"
#include "support/run.h"
#include "support/step_backend.h"

namespace support {

class ScriptedTest : public ::testing::Test {
 protected:
  // `settle` and `patience` as for StepBackend; `fonts` for open_device.
  explicit ScriptedTest(int settle, long patience = 100000, Fonts fonts = Fonts::kStroked)
      : backend(settle, patience), fonts_(fonts) {}

  // Device open, no key waiting, buttons up, the backend installed.
  void SetUp() override;
  // The backend removed, keys and buttons cleared, the directory the test
  // started in made current again, the device closed.
  void TearDown() override;

  // Steps, each taken when the code next waits. Pointer positions are
  // screen coordinates.
  void key(int code);
  void keys(std::vector<int> codes);   // arrive together (0 then a scan code for an extended key)
  void type(const std::string& text);  // one step a character
  void extended(int scan);
  // Straight into the mouse globals, as the program's handler would set them.
  void pointer(int x, int y, int buttons);
  void move(int x, int y);
  void buttons(int b);
  // Through the mouse driver (its limits apply; the program's handler
  // must be installed): the buttons, then the position, in one step.
  void driver(int x, int y, int buttons);
  void driver_move(int x, int y);
  void driver_buttons(int b);
  // Steps that change nothing: every read of a mouse global polls, so a
  // press must outlast the reads before the code reaches its loop.
  void idle(int steps = 1);
  void then(std::function<void()> step);  // to look at the screen while the code waits
  void shot() { backend.add_shot(); }

  // The pointer when the code starts: in the mouse globals, or through
  // the driver (the position, then the buttons).
  static void start_at(int x, int y, int buttons);
  static void driver_start_at(int x, int y, int buttons);

  // Every step was taken and no key is left unread.
  void expect_script_used_up() const;

  // The screen as palette indices.
  static std::uint8_t px(int x, int y) { return pixel(x, y); }
  static std::uint8_t px(const Pixels& s, int x, int y) { return pixel(s, x, y); }
  static Pixels snapshot() { return support::snapshot(); }
  // Pixels of the rectangle (corners inclusive) of colour c, and not of it.
  static int count_of(int x1, int y1, int x2, int y2, int c);
  static int count_not(int x1, int y1, int x2, int y2, int c);

  // A fresh directory made current for the rest of the test, and its files.
  void enter_temp_dir();
  const TempDir& temp_dir() const { return *dir_; }
  bool file_exists(const std::string& name) const { return dir_->exists(name); }
  std::string file(const std::string& name) const { return dir_->read(name); }
  std::vector<std::string> files() const;  // names, sorted

  StepBackend backend;

 private:
  Fonts fonts_;
  std::unique_ptr<TempDir> dir_;
  std::filesystem::path old_cwd_;
};

}  // namespace support
