/*
 * Resets the mouse driver before installing the program's handler, and allocates the shared
 * picture buffer if it is still null.
 */
#include "device_fixture.h"

#include "host/mouse_driver.h"
#include "screen/mouse.h"
#include "workspace/globals.h"
#include "workspace/window.h"

namespace wstest {

void Device::SetUp() {
  ScriptedTest::SetUp();
  host::reset_mouse_driver();
  ASSERT_EQ(SetupMouse(31), 0);
  if (tessaro::bitmap == nullptr) tessaro::bitmap = new unsigned char[tessaro::bitmapsize()];
}

}  // namespace wstest
