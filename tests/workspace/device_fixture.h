// The workspace tests' fixture: the scripted base with the program's mouse
// handler installed, so that pointer steps go through the driver, one
// step per waiting poll (reads of the mouse globals poll too, so a long
// run of idle polls means a loop that waits for input never given).
#pragma once

#include "host/host.h"
#include "host/mouse_driver.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "support/screen_assert.h"
#include "support/scripted_test.h"

namespace wstest {

class Device : public support::ScriptedTest {
 protected:
  Device() : ScriptedTest(1) {}
  void SetUp() override;
};

}  // namespace wstest
