// Build-time helper: the desktop icon of Tessaro, made of four of its own
// toolbar icons (3D-BOX, 3D-ELLIPSE, 3D-POLYGON, OKAY) drawn by the device
// in the workspace colours, written as a palette PNG.
//   tessaro_icon_gen OUTPUT.png [SCALE]   (64 x 64 pixels times SCALE)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/geometry.h"
#include "host/frame.h"
#include "host/png_writer.h"
#include "screen/graphics.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

namespace {

constexpr int kIconSize = 31;  // an icon's face and frame, 31 x 31 pixels
constexpr int kCell = 32;      // icons stand 32 pixels apart on the toolbar
constexpr int kSide = 2 * kCell;

// Toolbar column and row of the icons, in the order they are laid out.
struct Slot {
  int column, row;
};
constexpr Slot kIcons[4] = {{1, 0}, {1, 1}, {1, 2}, {1, 6}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: tessaro_icon_gen OUTPUT.png [SCALE]\n", stderr);
    return 1;
  }
  const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
  if (scale < 1 || scale > 16) {
    std::fputs("tessaro_icon_gen: SCALE must be 1 to 16\n", stderr);
    return 1;
  }

  registerbgidriver(VGA_driver);
  for (int n = 1; n <= 10; ++n) registerfarbgifont(builtin_font(n));
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  if (graphresult() != grOk) {
    std::fputs("tessaro_icon_gen: the graphics device did not open\n", stderr);
    return 1;
  }
  tessaro::setuppalette();
  tessaro::setupicons();

  // Two by two icons with the toolbar's one-pixel gap (index 0, black)
  // between and around them.
  const int side = kSide * scale;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(side) * side, 0);
  const std::uint8_t* screen = host::frame_pixels();
  for (int i = 0; i < 4; ++i) {
    const int sx = kIcons[i].column * kCell;
    const int sy = kIcons[i].row * kCell;
    const int dx = (i % 2) * kCell + 1;
    const int dy = (i / 2) * kCell + 1;
    for (int y = 0; y < kIconSize * scale; ++y)
      for (int x = 0; x < kIconSize * scale; ++x)
        out[static_cast<std::size_t>(dy * scale + y) * side + dx * scale + x] =
            screen[(sy + y / scale) * geometry::kScreenWidth + sx + x / scale];
  }

  const base::Result<> written =
      host::write_palette_png(argv[1], out.data(), side, side, host::frame_colors());
  closegraph();
  if (!written) {
    std::fprintf(stderr, "tessaro_icon_gen: %s\n", written.error().message().c_str());
    return 1;
  }
  return 0;
}
