/*
 * Tests getimage and putimage mainly by round trips: noise is drawn, a block sized by imagesize is
 * captured, and the block is put back and compared with the expected pixels. Where the screen is
 * cleared in between, whatever shows afterwards can only have come from the block. The corners
 * passed to imagesize and getimage are inclusive and relative to the viewport.
 */
#include <cstdint>
#include <vector>

#include "device_fixture.h"
#include "geometry/geometry.h"

using Images = DeviceTest;

TEST_F(Images, ProgramBuffersHoldTheirBlocks) {
  struct Case {
    int w, h;
    unsigned buffer;
  };
  // Corners are inclusive, so a block 301 wide runs from 0 to 300. Each size must fit the buffer
  // listed beside it.
  for (const Case& c : {Case{301, 161, 24478}, Case{572, 81, 23340}, Case{572, 60, 17580}})
    EXPECT_LE(imagesize(0, 0, c.w - 1, c.h - 1), c.buffer) << c.w << "x" << c.h;
}

TEST_F(Images, RoundTripOfAnyRectangle) {
  struct Rect {
    int l, t, r, b;
  };
  // Covers a single pixel, odd left edges, widths that are not multiples of eight, and the whole
  // screen.
  for (const Rect& rc : {Rect{0, 0, 0, 0}, Rect{5, 7, 6, 7}, Rect{3, 4, 17, 9}, Rect{170, 160, 470, 320},
                         Rect{66, 2, 637, 82}, Rect{0, 0, 639, 479}, Rect{1, 1, 2, 100}}) {
    noise();
    const auto original = snapshot();
    std::vector<std::uint8_t> block(imagesize(rc.l, rc.t, rc.r, rc.b));
    getimage(rc.l, rc.t, rc.r, rc.b, block.data());
    setfillstyle(SOLID_FILL, 0);
    bar(0, 0, 639, 479);
    putimage(rc.l, rc.t, block.data(), COPY_PUT);
    for (int y = 0; y < geometry::kScreenHeight; ++y)
      for (int x = 0; x < geometry::kScreenWidth; ++x) {
        const bool inside = x >= rc.l && x <= rc.r && y >= rc.t && y <= rc.b;
        ASSERT_EQ(at(x, y), inside ? original[y * geometry::kScreenWidth + x] : 0)
            << x << "," << y << " of " << rc.l << "," << rc.t << "-" << rc.r << "," << rc.b;
      }
  }
}

TEST_F(Images, PutimageAnywhereAndXor) {
  noise();
  std::vector<std::uint8_t> block(imagesize(10, 10, 29, 19));
  getimage(10, 10, 29, 19, block.data());
  putimage(300, 200, block.data(), COPY_PUT);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(at(300 + x, 200 + y), at(10 + x, 10 + y));
  // Putting the same block over itself with XOR gives v ^ v = 0 at every pixel.
  putimage(300, 200, block.data(), XOR_PUT);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(at(300 + x, 200 + y), 0);
}

TEST_F(Images, ViewportRelativeAndClippedOnPut) {
  noise();
  const auto original = snapshot();
  setviewport(100, 100, 199, 199, 1);
  std::vector<std::uint8_t> block(imagesize(0, 0, 49, 49));
  getimage(0, 0, 49, 49, block.data());  // screen (100,100)-(149,149)
  // Widens the viewport again so that the bar can clear the whole screen.
  setviewport(0, 0, 639, 479, 1);
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 639, 479);
  setviewport(300, 300, 319, 319, 1);
  putimage(-10, -10, block.data(), COPY_PUT);
  // Only the 20x20 viewport changed; it shows block pixels (10..29, 10..29).
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x) {
      const bool in = x >= 300 && x <= 319 && y >= 300 && y <= 319;
      // The block starts at absolute 290, so screen column 300 shows block column 10, which was
      // captured from column 110. Rows work the same way.
      const int want = in ? original[(y - 300 + 110) * geometry::kScreenWidth + (x - 300 + 110)] : 0;
      ASSERT_EQ(at(x, y), want) << x << "," << y;
    }
}

TEST_F(Images, GetimagePartlyOffScreenReadsZeros) {
  noise();
  std::vector<std::uint8_t> block(imagesize(630, 470, 649, 489));
  getimage(630, 470, 649, 489, block.data());
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 639, 479);
  putimage(0, 0, block.data(), COPY_PUT);
  // Guards against a block that is zero throughout, which would pass the loop below. Only its
  // first 10 columns and 10 rows lay on the screen.
  EXPECT_NE(at(0, 0) + at(1, 0) + at(9, 9), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (x >= 10 || y >= 10) {
        ASSERT_EQ(at(x, y), 0) << x << "," << y;
      }
}
