/*
 * Checks the colour arithmetic of the stereogram export and the bytes of the files it encodes.
 * RecalcCols scales the global rgbpal in place, CalcCols then rewrites some of its entries for one
 * screen row, and encode_stereogram turns palette indexes into file bytes. The order matters:
 * start palette, one scaling, then rows or encoding, since a second scaling would start from
 * scaled values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dialogs/okay.h"
#include "formats/targa_header.h"
#include "stereo/stereogram_file.h"
#include "stereo/supercolor.h"
#include "workspace/palette.h"

using namespace tessaro;
using namespace formats;

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Lets a failed comparison print the three numbers instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb entry(const std::int16_t pal[16][3], int i) {
  return {pal[i][0], pal[i][1], pal[i][2]};
}

// rgbpal is shared by the whole process, so it is reset both before and after each test.
class ExportPalette : public ::testing::Test {
 protected:
  void SetUp() override { std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal); }
  void TearDown() override { std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal); }
};

}  // namespace

TEST_F(ExportPalette, RecalcColsScalesInExtendedPrecision) {
  // The range 0 to 63 becomes 0 to 255. Plain truncation would fail: 32 * 255 / 63 is 129.52 and
  // 130 is wanted.
  struct Case {
    int v, scaled;
  } cases[] = {{0, 0}, {63, 255}, {50, 202}, {30, 121}, {10, 40}, {1, 4}, {32, 130}};
  for (const Case& c : cases) {
    rgbpal[4][1] = static_cast<std::int16_t>(c.v);
    RecalcCols();
    EXPECT_EQ(rgbpal[4][1], c.scaled) << c.v;
    // RecalcCols scaled the whole palette, so without this the other entries would be scaled again
    // in the next pass.
    std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal);
  }
}

TEST_F(ExportPalette, RecalcColsOfTheStartPalette) {
  const Rgb want[16] = {{0, 0, 0},     {0, 36, 202},  {0, 0, 255},     {0, 126, 255},
                        {0, 202, 255}, {0, 255, 255}, {0, 65, 134},    {0, 61, 97},
                        {255, 255, 0}, {126, 0, 0},   {255, 0, 0},     {186, 0, 0},
                        {255, 154, 0}, {255, 202, 0}, {255, 255, 142}, {255, 255, 255}};
  RecalcCols();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(entry(rgbpal, i), want[i]) << "index " << i;
}

TEST_F(ExportPalette, CalcColsRows) {
  struct Case {
    int y;
    // Entry 2 is half of entry 3, and entry 5 lies halfway between entry 3 and 255, both
    // truncated: 90 gives 45 and (90 + 255) / 2 = 172.
    Rgb e3, e2, e5;
  } cases[] = {
      {15, {90, 60, 255}, {45, 30, 127}, {172, 157, 255}},
      {20, {90, 61, 254}, {45, 30, 127}, {172, 158, 254}},  // -0.47 truncates to 0
      {247, {46, 100, 176}, {23, 50, 88}, {150, 177, 215}},
      {479, {1, 140, 96}, {0, 70, 48}, {128, 197, 175}},
  };
  RecalcCols();
  for (const Case& c : cases) {
    // Rows are counted from screen row 15, so y 479 passes 464. The palette is not reset between
    // the cases: a row's colours must not depend on the row computed before it.
    CalcCols(rgbpal, c.y - 15);
    EXPECT_EQ(entry(rgbpal, 3), c.e3) << "y " << c.y;
    EXPECT_EQ(entry(rgbpal, 2), c.e2) << "y " << c.y;
    EXPECT_EQ(entry(rgbpal, 5), c.e5) << "y " << c.y;
    EXPECT_EQ(entry(rgbpal, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(entry(rgbpal, 15), (Rgb{255, 255, 255}));
  }
}

namespace {

// A screen whose pixel at (x, y) shows palette index (x / 40) % 16.
std::vector<std::uint8_t> stripes() {
  // Sixteen stripes of 40 columns show each index once, so index i starts at column i * 40, where
  // the colour tests sample.
  std::vector<std::uint8_t> s(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) s[y * 640 + x] = static_cast<std::uint8_t>((x / 40) % 16);
  return s;
}

// Starts from a freshly scaled palette whatever the last call left behind. Kind 48 changes rgbpal
// further while encoding, and that state stays for the caller to look at.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& screen, int kind) {
  std::vector<std::uint8_t> out(stereogram_file_size(kind));
  std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal);
  RecalcCols();
  encode_stereogram(screen.data(), rgbpal, kind, out.data());
  return out;
}

// Blue, green, red of the pixel at (x, y) of a colour file.
Rgb bgr(const std::vector<std::uint8_t>& file, int x, int y) {
  // Pixels follow the header in rows of 640, three bytes each. The result keeps the file's order,
  // so its r member holds blue.
  const std::uint8_t* p = file.data() + kTgaHeaderSize + 3 * (y * 640 + x);
  return {p[0], p[1], p[2]};
}

}  // namespace

TEST_F(ExportPalette, BlackWhiteFileIsGreyZeroOr255) {
  const auto screen = stripes();
  const auto file = encode(screen, 0);
  // 640 * 480 = 307200 grey bytes after an 18 byte header.
  ASSERT_EQ(file.size(), 307218u);
  std::uint8_t hb[kTgaHeaderSize];
  encode_tga_header(make_tga_header(kTgaTypeGrey, 640, 480), hb);
  EXPECT_TRUE(std::equal(hb, hb + kTgaHeaderSize, file.begin()));
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(file[kTgaHeaderSize + i], screen[i] == 0 ? 0 : 255) << i;
}

TEST_F(ExportPalette, ColourFilesCarryTheScaledPalette) {
  const auto screen = stripes();
  for (int kind : {16, 32, 48}) {
    const auto file = encode(screen, kind);
    // Three bytes a pixel: 3 * 307200 + 18.
    ASSERT_EQ(file.size(), 921618u) << kind;
    // In a TGA header byte 2 is the image type, 2 for uncompressed true colour, and byte 16 the
    // bits per pixel.
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], 24);
    // The four dot colours of 4 Color and index 1 (blue 202, not 203).
    struct Case {
      int index;
      // In file order, so the scaled entry 1 of (0, 36, 202) is expected as 202, 36, 0.
      Rgb bytes;
    } cases[] = {
        {15, {255, 255, 255}}, {0, {0, 0, 0}}, {2, {255, 0, 0}}, {10, {0, 0, 255}}, {1, {202, 36, 0}}};
    for (const Case& c : cases) {
      for (int y : {0, 14, 200, 479}) {
        if (kind == 48 && y >= 15 && c.index == 2) continue;  // rewritten per row
        EXPECT_EQ(bgr(file, c.index * 40, y), c.bytes)
            << "kind " << kind << " index " << c.index << " y " << y;
      }
    }
  }
}

TEST_F(ExportPalette, SuperColorRowsFollowCalcCols) {
  const auto file = encode(stripes(), 48);
  // The values of CalcColsRows with red and blue swapped: entry 3 at row 15 is (90, 60, 255)
  // there.
  EXPECT_EQ(bgr(file, 3 * 40, 15), (Rgb{255, 60, 90}));
  EXPECT_EQ(bgr(file, 3 * 40, 479), (Rgb{96, 140, 1}));
  EXPECT_EQ(bgr(file, 3 * 40, 14), (Rgb{255, 126, 0}));  // the top band keeps the scaled start colours
  EXPECT_EQ(bgr(file, 5 * 40, 247), (Rgb{215, 177, 150}));
  EXPECT_EQ(bgr(file, 2 * 40, 20), (Rgb{127, 30, 45}));
  // The palette is left with the colours of the last row.
  EXPECT_EQ(entry(rgbpal, 3), (Rgb{1, 140, 96}));
}
