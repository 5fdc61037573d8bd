/*
 * Drives the screen device through its drawing calls and compares the outcome with the pixel
 * buffer and with screen::state(). The opening tests cover initgraph: what it resets, which driver
 * and mode it accepts, and how it reports failure through graphresult, whose stored code is
 * cleared by reading it. The others follow a colour from pixel index through palette register to
 * visible RGB, and a coordinate from viewport to screen. Tests that expect initgraph to fail call
 * closegraph first, so that a closed state afterwards is meaningful.
 */
#include <array>

#include "device_fixture.h"
#include "host/host.h"

using DeviceStart = DeviceTest;

TEST_F(DeviceStart, InitgraphResetsScreenAndState) {
  setcolor(3);
  setfillstyle(LTSLASH_FILL, 5);
  setwritemode(XOR_PUT);
  setviewport(10, 10, 100, 100, 0);
  setrgbpalette(1, 1, 2, 3);
  putpixel(5, 5, 9);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(nonzero(), 0);
  EXPECT_EQ(getcolor(), 15);
  const auto& s = screen::state();
  EXPECT_EQ(s.fill_pattern, SOLID_FILL);
  EXPECT_EQ(s.fill_color, 15);
  EXPECT_EQ(s.write_mode, COPY_PUT);
  EXPECT_EQ(s.text_font, 0);
  EXPECT_EQ(s.text_size, 1);
  expect_full_screen_viewport();
  // Register 1 had its third component set to 3 above, so 42 shows that initgraph rewrote it.
  EXPECT_EQ(s.dac[1][2], 42) << "colour registers back to the EGA defaults";
}

// With DETECT the choice is written back through both pointers, so the caller's variables are
// checked as well as the result code.
TEST_F(DeviceStart, DetectChoosesVgaHigh) {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHI);
}

TEST_F(DeviceStart, UnregisteredDriverOrOtherModeFails) {
  struct Case {
    bool registered;
    int driver, mode, result;
  };
  // The cases fail for one reason each: the right driver without registration, a registered driver
  // but the wrong number, and the right driver with another mode.
  for (const Case& c : {Case{false, VGA, VGAHI, grInvalidDriver}, Case{true, 3, 0, grInvalidDriver},
                        Case{true, VGA, 0, grInvalidMode}}) {
    closegraph();
    screen::state().driver_registered = c.registered;
    int driver = c.driver, mode = c.mode;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), c.result) << c.driver << "/" << c.mode;
    EXPECT_EQ(graphresult(), grOk) << "graphresult resets after reading";
    EXPECT_FALSE(screen::state().open);
    registerbgidriver(VGA_driver);
  }
}

TEST_F(DeviceStart, Dimensions) {
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
  EXPECT_EQ(getmaxcolor(), 15);
}

TEST_F(DeviceTest, PaletteMappingAndVisibleColours) {
  palettetype pal{};
  getpalette(&pal);
  EXPECT_EQ(pal.size, 16);
  // Entry i names the colour register that index i shows. The mapping is not the identity: index 6
  // uses register 20 and indices 8 to 15 use 56 to 63.
  const std::array<int, 16> ega{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pal.colors[i], ega[i]) << i;

  auto v = screen::visible_colors();
  EXPECT_EQ(v[0].r, 0);
  EXPECT_EQ(v[15].r, 255);
  EXPECT_EQ(v[15].b, 255);
  // Six-bit components widen to eight bits as (v << 2) | (v >> 4), so 42 gives 168 + 2 = 170 and
  // 21 gives 84 + 1 = 85.
  EXPECT_EQ(v[6].r, 170) << "brown: red 2/3, green 1/3";
  EXPECT_EQ(v[6].g, 85);
  EXPECT_EQ(v[6].b, 0);

  // Index 6 shows register 20; index 9 shows register 57.
  setrgbpalette(20, 63, 0, 32);
  setrgbpalette(57, 1, 2, 3);
  v = screen::visible_colors();
  EXPECT_EQ(v[6].r, 255);
  EXPECT_EQ(v[6].g, 0);
  EXPECT_EQ(v[6].b, (32 << 2) | (32 >> 4));
  EXPECT_EQ(v[9].b, (3 << 2));
  EXPECT_EQ(v[4].r, 170) << "other registers unchanged";
}

TEST_F(DeviceTest, SetrgbpaletteIgnoresBadRegisterAndMasksComponents) {
  const auto before = screen::state().dac;
  setrgbpalette(256, 1, 1, 1);
  setrgbpalette(-1, 1, 1, 1);
  EXPECT_EQ(screen::state().dac, before);
  // Only the low six bits of a component are kept: 69 & 63 is 5.
  setrgbpalette(0, 64 + 5, 63, 0);
  EXPECT_EQ(screen::state().dac[0][0], 5);
}

TEST_F(DeviceTest, GenerationCountsPixelAndPaletteChangesOnly) {
  auto g = screen::generation();
  putpixel(1, 1, 4);
  EXPECT_GT(screen::generation(), g);
  g = screen::generation();
  // Writes the colour the pixel already has, which must not count as a change.
  putpixel(1, 1, 4);
  (void)getpixel(1, 1);
  setcolor(3);
  EXPECT_EQ(screen::generation(), g) << "no change, no new generation";
  setrgbpalette(7, 1, 2, 3);
  EXPECT_GT(screen::generation(), g);
  g = screen::generation();
  bar(0, 0, 10, 10);
  EXPECT_GT(screen::generation(), g);
}

TEST_F(DeviceTest, ViewportMakesCoordinatesRelativeAndClips) {
  // The viewport is 572 by 465 pixels, so the last relative position inside is (571, 464). The
  // writes at x = 572 and y = 465 below are the first ones past those edges.
  setviewport(66, 2, 637, 466, 1);
  putpixel(0, 0, 5);
  EXPECT_EQ(at(66, 2), 5);
  EXPECT_EQ(getpixel(0, 0), 5u);
  putpixel(-1, 0, 6);
  putpixel(572, 0, 6);
  putpixel(0, 465, 6);
  EXPECT_EQ(count(6), 0);
  EXPECT_EQ(getpixel(-1, -1), 0u);
  putpixel(-1, -1, 7);  // outside: unchanged
  EXPECT_EQ(at(65, 1), 0);
}

TEST_F(DeviceTest, ViewportWithoutClipStillStaysOnScreen) {
  setviewport(100, 100, 200, 200, 0);
  putpixel(150, 0, 3);
  EXPECT_EQ(at(250, 100), 3) << "clip 0 draws outside the viewport";
  // Relative 1000 and -200 become absolute 1100 and -100, both off the screen, so the pixel at
  // (250, 100) stays the only one.
  putpixel(1000, 0, 3);
  putpixel(-200, 0, 3);
  EXPECT_EQ(count(3), 1);
  EXPECT_EQ(getpixel(150, 0), 3u);
  EXPECT_EQ(getpixel(-101, 0), 0u);
}

TEST_F(DeviceTest, InvalidViewportIsRefused) {
  setviewport(66, 2, 637, 466, 1);
  // In order: a negative left edge, a right edge one past 639, left beyond right, top beyond
  // bottom, and a bottom edge one past 479.
  for (const auto& v : {std::array{-1, 0, 10, 10}, std::array{0, 0, 640, 10}, std::array{10, 10, 5, 20},
                        std::array{0, 20, 10, 10}, std::array{0, 0, 10, 480}}) {
    setviewport(v[0], v[1], v[2], v[3], 1);
    EXPECT_EQ(graphresult(), grError);
    viewporttype vp{};
    // A refused call must leave the earlier viewport in force, not a partly updated one.
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 66);
    EXPECT_EQ(vp.bottom, 466);
  }
}

TEST_F(DeviceTest, PlotIgnoresWriteModeAndClips) {
  setviewport(10, 10, 20, 20, 1);
  setwritemode(XOR_PUT);
  screen::plot(0, 0, 4);
  // Under XOR the second plot would turn the pixel back to 0; it stays 4 because plot copies.
  screen::plot(0, 0, 4);
  EXPECT_EQ(at(10, 10), 4);
  // The clipped viewport is 11 pixels wide, so relative x = 11 is the first column outside.
  screen::plot(11, 0, 4);
  EXPECT_EQ(count(4), 1);
}

namespace {

// A host that cannot show a display.
class NoDisplay : public host::Backend {
 public:
  void poll(bool) override {}
  void sleep_ms(unsigned) override {}
  bool display_opened() override { return false; }
};

}  // namespace

TEST_F(DeviceStart, NoDisplayMeansNoGraphicsMode) {
  closegraph();
  NoDisplay none;
  host::install_backend(&none);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  // Uninstalls the local backend before it goes out of scope, so no pointer to it is left behind.
  host::install_backend(nullptr);
  EXPECT_NE(graphresult(), grOk);
  EXPECT_FALSE(screen::state().open);
}
