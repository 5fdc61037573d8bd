// The desktop icon that the package installs: four of the toolbar's icons,
// pixel for pixel and in the colours the program shows them in.
#include <gtest/gtest.h>

#include <string>

#include "support/png.h"
#include "support/run.h"

namespace {

using support::PngImage;
using support::read_png;
using support::TempDir;

constexpr int kCell = 32;  // toolbar icons stand 32 pixels apart

struct Slot {
  int column, row;
};
// 3D-BOX, 3D-ELLIPSE, 3D-POLYGON and OKAY, laid out two by two.
constexpr Slot kIcons[4] = {{1, 0}, {1, 1}, {1, 2}, {1, 6}};

TEST(DesktopIcon, ShowsTheToolbarIconsOfTheStartScreenAtEverySize) {
  TempDir dir;
  auto run =
      support::run_script(dir, "key RETURN\nwait 5\nshot start.png\nwait 100\nkey ESC\nwait 5\nkey Y\n");
  ASSERT_EQ(run.exit_status, 0) << support::describe(run);
  const PngImage screen = read_png(dir / "start.png");
  ASSERT_TRUE(screen.ok()) << screen.error;

  for (int scale : {1, 2, 4}) {
    support::RunOptions gen;
    gen.binary = TESSARO_ICON_GEN_BIN;
    gen.args = {(dir / "icon.png").string(), std::to_string(scale)};
    auto made = support::run_program(gen);
    ASSERT_EQ(made.exit_status, 0) << support::describe(made);
    const PngImage icon = read_png(dir / "icon.png");
    ASSERT_TRUE(icon.ok()) << icon.error;
    ASSERT_EQ(icon.width, 2 * kCell * scale);
    ASSERT_EQ(icon.height, 2 * kCell * scale);
    for (int y = 0; y < icon.height; ++y)
      for (int x = 0; x < icon.width; ++x) {
        const int cx = x / scale, cy = y / scale;
        const Slot slot = kIcons[(cy / kCell) * 2 + cx / kCell];
        // Each icon is 31 pixels square, one pixel in from its cell.
        const int ix = cx % kCell - 1, iy = cy % kCell - 1;
        const support::Rgb want = ix < 0 || iy < 0
                                      ? support::Rgb{}
                                      : screen.color_at(slot.column * kCell + ix, slot.row * kCell + iy);
        ASSERT_EQ(icon.color_at(x, y), want) << "scale " << scale << " at " << x << "," << y;
      }
  }
}

TEST(DesktopIcon, RefusesABadScale) {
  TempDir dir;
  for (const char* scale : {"0", "17", "x"}) {
    support::RunOptions gen;
    gen.binary = TESSARO_ICON_GEN_BIN;
    gen.args = {(dir / "icon.png").string(), scale};
    auto made = support::run_program(gen);
    EXPECT_EQ(made.exit_status, 1) << scale;
    EXPECT_FALSE(dir.exists("icon.png")) << scale;
  }
}

}  // namespace
