/*
 * Puts the program's global workspace into a known state before each test: swap file, palettes,
 * stereogram settings, toolbar icons and a painted depth map. TearDown closes the swap file again.
 */
#include "dialogs/stereo_fixture.h"

#include <cstring>

#include "dialogs/okay.h"
#include "draw/primitives.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "stereo/random.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

using namespace tessaro;

namespace stereotest {

void Screen::SetUp() {
  ScriptedTest::SetUp();
  // Allocated only once: TearDown leaves the buffer in place and later tests reuse it.
  if (tessaro::bitmap == nullptr) tessaro::bitmap = new unsigned char[tessaro::kBitmapSize];
  tessaro::swpfle = std::tmpfile();
  ASSERT_NE(tessaro::swpfle, nullptr);
  std::memcpy(tessaro::rgbpal, tessaro::start_rgbpal, sizeof tessaro::rgbpal);
  std::memcpy(tessaro::buprgbpal, tessaro::start_rgbpal, sizeof tessaro::buprgbpal);
  tessaro::rds_state = 1;
  tessaro::invert = 0;
  tessaro::RDSType = 1;
  tessaro::calcend = 0;
  tessaro::quit = 0;
  tessaro::rdsperc = 50;
  tessaro::grabimage = 0;
  tessaro::setupicons();
  tessaro::resetstatus();
  paint_depth_map();
}

void Screen::TearDown() {
  if (tessaro::swpfle) std::fclose(tessaro::swpfle);
  tessaro::swpfle = nullptr;
  ScriptedTest::TearDown();
}

void Screen::paint_depth_map() {
  using tessaro::color;
  for (int y = 2; y <= 466; ++y) {
    // At (66, 2) the index is 66/40 + 2/60 = 1; levels step every 40 columns and every 60 rows.
    for (int x = 66; x <= 637; ++x) putpixel(x, y, color[(x / 40 + y / 60) % 16]);
  }
  fillbox(200, 150, 420, 330, color[12]);
}

long Screen::swap_size() const {
  // Moves the shared file position to the end.
  std::fseek(tessaro::swpfle, 0, SEEK_END);
  return std::ftell(tessaro::swpfle);
}

}  // namespace stereotest
