/*
 * Gives the host a render callback that computes a stereogram from the current picture and
 * settings. The picture is the framebuffer itself, or a private copy while a hold lasts.
 */
#include "app/live.h"

#include <cstdint>
#include <vector>

#include "dialogs/okay.h"
#include "geometry/geometry.h"
#include "host/live_view.h"
#include "screen/framebuffer.h"
#include "stereo/live_view.h"
#include "workspace/globals.h"

namespace tessaro {

namespace {

int g_background = 7;
const std::uint8_t* g_source = nullptr;

void render(std::uint8_t* out) {
  live_stereogram(live_view_picture(), 16 * RDSType - 16, invert, rdsperc, g_background, out);
}

}  // namespace

const std::uint8_t* live_view_picture() {
  return g_source ? g_source : screen::pixels();
}

void toggle_live_view() {
  host::install_live_view(render);
  host::set_live_view_open(!host::live_view_open());
}

void live_view_background(int background) {
  g_background = background;
}

// Holds do not nest: a second one copies the screen anew, and the first release ends both.
void live_view_hold(bool hold) {
  static std::vector<std::uint8_t> held;
  if (hold) {
    held.assign(screen::pixels(), screen::pixels() + geometry::kScreenWidth * geometry::kScreenHeight);
    g_source = held.data();
  } else {
    g_source = nullptr;
  }
}

}  // namespace tessaro
