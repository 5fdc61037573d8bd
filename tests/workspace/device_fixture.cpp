#include "device_fixture.h"

#include "draw/primitives.h"
#include "screen/mouse.h"
#include "workspace/globals.h"
#include "workspace/window.h"

namespace wstest {

void Device::SetUp() {
  ASSERT_TRUE(support::open_device());
  host::reset_mouse_driver();
  host::clear_keys();
  host::install_backend(&input_);
  ASSERT_EQ(SetupMouse(31), 0);
  if (tessaro::bitmap == nullptr) tessaro::bitmap = new unsigned char[tessaro::bitmapsize()];
}

void Device::TearDown() {
  host::install_backend(nullptr);
  closegraph();
}

void Device::pointer_at(int x, int y, int b) {
  host::mouse_move_to(x, y);
  host::mouse_set_buttons(b);
}

int Device::count_of(int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += px(x, y) == c;
  return n;
}

int Device::count_not(int x1, int y1, int x2, int y2, int c) {
  return (x2 - x1 + 1) * (y2 - y1 + 1) - count_of(x1, y1, x2, y2, c);
}

}  // namespace wstest
