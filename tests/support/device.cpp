/*
 * Opens the VGA device for a fixture and copies its screen out.
 */
#include "support/device.h"

#include "geometry/geometry.h"
#include "screen/graphics.h"

namespace support {

::testing::AssertionResult open_device(Fonts fonts) {
  registerbgidriver(VGA_driver);
  // Fonts and driver are registered before initgraph, which is given an empty path.
  if (fonts == Fonts::kStroked)
    for (int n = 1; n <= 10; ++n) registerfarbgifont(builtin_font(n));
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  // In BGI, reading graphresult also resets it, so the value is kept for the message.
  const int result = graphresult();
  if (result == grOk) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "initgraph failed with " << result;
}

Pixels snapshot() {
  const std::uint8_t* p = screen::pixels();
  return Pixels(p, p + geometry::kScreenWidth * geometry::kScreenHeight);
}

}  // namespace support
