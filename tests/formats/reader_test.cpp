/*
 * Checks how Targa headers are decoded and how pixels are turned into levels from 0 to 15 and
 * painted into a grid of cells. Most painting tests build a file in memory, read it through a
 * stream with load(), and compare cells with values worked out by hand. The last test instead
 * compares the stream reader and the memory reader with reference(), a plain model that visits
 * every declared pixel. Grids start at -1, which is no level, so a cell that was never painted can
 * be told from one painted with level 0.
 */
#include <gtest/gtest.h>

#include <random>

#include "formats/targa_level_reader.h"
#include "formats/tga_bytes.h"

using namespace formats;
using tgatest::header;
using tgatest::header_bytes;
using tgatest::stream_of;

namespace {

// A grid of cells stored row by row from the top. at() checks no bounds, so x and y must lie
// inside.
struct Area {
  int width, height;
  std::vector<std::int8_t> cells;
  Area(int w, int h) : width(w), height(h), cells(static_cast<std::size_t>(w) * h, -1) {}
  int at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

// Each call goes on where the one before left the stream, so header, extras and levels must be
// read in this order.
Area load(const std::string& file, const TgaPlacement& place, int width, int height) {
  Area area(width, height);
  std::FILE* f = stream_of(file);
  const TgaHeader h = tga_read_header(f);
  tga_skip_extras(f, h);
  tga_read_levels(f, h, place, area.cells.data(), width, height);
  std::fclose(f);
  return area;
}

// The same file read from memory, one to one, into rows `stride` cells
// apart.
Area load_in_memory(const std::string& file, int width, int height) {
  const int stride = width + 3;
  std::vector<std::int8_t> rows(static_cast<std::size_t>(stride) * height, -1);
  std::uint8_t hb[kTgaHeaderSize];
  // Header bytes past the end of the file become 0xFF, the byte form of the -1 that a stream gives
  // at its end.
  for (int i = 0; i < kTgaHeaderSize; ++i) hb[i] = i < static_cast<int>(file.size()) ? file[i] : 0xFF;
  const TgaHeader h = decode_tga_header(hb);
  // Cut to the file's size; otherwise the length passed below, file.size() - start, would wrap to
  // a huge number for a file that ends within its header or extras.
  const std::size_t start =
      std::min(file.size(), kTgaHeaderSize + static_cast<std::size_t>(tga_extra_bytes(h)));
  tga_read_levels(reinterpret_cast<const std::uint8_t*>(file.data()) + start, file.size() - start, h,
                  rows.data(), width, height, stride);
  Area area(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      area.cells[static_cast<std::size_t>(y) * width + x] = rows[static_cast<std::size_t>(y) * stride + x];
    for (int x = width; x < stride; ++x)  // nothing is written between the rows
      EXPECT_EQ(rows[static_cast<std::size_t>(y) * stride + x], -1);
  }
  return area;
}

// Pixel by pixel over every declared pixel, as the painting is described:
// a byte past the end is -1, each pixel paints its clipped block.
Area reference(const std::string& file, const TgaPlacement& place, int width, int height) {
  Area area(width, height);
  std::uint8_t hb[kTgaHeaderSize];
  for (int i = 0; i < kTgaHeaderSize; ++i) hb[i] = i < static_cast<int>(file.size()) ? file[i] : 0xFF;
  const TgaHeader h = decode_tga_header(hb);
  std::size_t pos = kTgaHeaderSize + tga_extra_bytes(h);
  // Past the end the position still advances and the value is -1, so a pixel may be partly real
  // and partly missing.
  auto next = [&]() { return pos < file.size() ? static_cast<std::uint8_t>(file[pos++]) : (pos++, -1); };
  for (int r = 0; r < h.height; ++r) {
    // In a bottom-up file the first stored row is the lowest: with a height of 3, r = 0 paints row
    // 2.
    const int row = tga_top_to_bottom(h) ? r : h.height - 1 - r;
    for (int c = 0; c < h.width; ++c) {
      int v;
      if (h.image_type == kTgaTypeTrueColor) {
        // Declared one after another, these are read in file order, which arguments of a single
        // call would not guarantee.
        const int b0 = next(), b1 = next(), b2 = next();
        v = tga_color_value(b0, b1, b2);
      } else {
        v = next();
      }
      const int X = static_cast<int>(c * static_cast<double>(place.xscale));
      const int Y = static_cast<int>(row * static_cast<double>(place.yscale));
      // Both ends count, so a step of 3 covers four cells. Blocks may overlap, and the later pixel
      // wins.
      for (int y = Y; y <= Y + place.ystep; ++y)
        for (int x = X; x <= X + place.xstep; ++x)
          if (x < width && y < height) area.cells[static_cast<std::size_t>(y) * width + x] = tga_level(v);
    }
  }
  return area;
}

std::string pixels(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

}  // namespace

TEST(TgaPixelValue, GreyBytesAndGreyColoursKeepTheirValue) {
  // The three weights add up to 3, so a grey must come back unchanged; a result rounded just below
  // g would be cut to g - 1.
  for (int g = 0; g <= 255; ++g) {
    EXPECT_EQ(tga_grey_value(g), g);
    EXPECT_EQ(tga_color_value(g, g, g), g) << g;
  }
}

TEST(TgaPixelValue, ColourMeanAndLevels) {
  // The weights are 1.1, 1.2 and 0.7, the sum is divided by 3 and the fraction cut off. For 255,
  // -1, -1 that is (280.5 - 1.9) / 3 = 92.8, so 92, and 92 / 16 gives level 5.
  struct Case {
    int b0, b1, b2, value, level;
  } cases[] = {
      {0, 5, 60, 15, 0},     // just below 16 in extended precision
      {255, 0, 0, 93, 5},    // 280.5 / 3
      {0, 255, 0, 101, 6},   // the weight 1.2 is just below 1.2
      {0, 0, 255, 59, 3},    // 178.5 / 3
      {-1, -1, -1, -1, 0},   // wholly past the end
      {255, -1, -1, 92, 5},  // partly past the end
      {0, -1, -1, -0, 0},    // -1.9 / 3 is cut toward zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tga_color_value(c.b0, c.b1, c.b2), c.value) << c.b0 << "," << c.b1 << "," << c.b2;
    EXPECT_EQ(tga_level(c.value), c.level);
  }
  struct Grey {
    int value, level;
  } greys[] = {{15, 0}, {16, 1}, {31, 1}, {240, 15}, {255, 15}, {-1, 0}};
  for (const Grey& g : greys) EXPECT_EQ(tga_level(g.value), g.level) << g.value;
}

TEST(TgaReadHeader, BytesPastTheEndNeverPassTheCheck) {
  // Each of these lengths ends before byte 16, the pixel depth, so at least that field is read
  // past the end.
  for (std::size_t n : {0u, 2u, 3u, 12u, 16u}) {
    std::FILE* f = stream_of(header_bytes(header(3, 8, 4, 4)).substr(0, n));
    EXPECT_FALSE(tga_pair_supported(tga_read_header(f))) << n << " bytes";
    std::fclose(f);
  }
  // Only the descriptor missing: its -1 has bit 5 set.
  std::FILE* f = stream_of(header_bytes(header(3, 8, 4, 4, false)).substr(0, 17));
  // The header was built bottom-up, yet the missing descriptor makes it read as top to bottom.
  const TgaHeader h = tga_read_header(f);
  EXPECT_TRUE(tga_pair_supported(h));
  EXPECT_TRUE(tga_top_to_bottom(h));
  std::fclose(f);
}

TEST(TgaReadLevels, RowOrderFollowsDescriptorBit5) {
  // Two rows of two grey pixels: levels 1 2 / 3 4 in file order.
  const std::string data = pixels({16, 32, 48, 64});
  // The grid is one cell wider and higher than the picture, so painting outside it would show.
  const Area top = load(header_bytes(header(3, 8, 2, 2, true)) + data, tga_one_to_one(), 3, 3);
  const Area bottom = load(header_bytes(header(3, 8, 2, 2, false)) + data, tga_one_to_one(), 3, 3);
  EXPECT_EQ(std::vector<int>({top.at(0, 0), top.at(1, 0), top.at(0, 1), top.at(1, 1)}),
            std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(std::vector<int>({bottom.at(0, 0), bottom.at(1, 0), bottom.at(0, 1), bottom.at(1, 1)}),
            std::vector<int>({3, 4, 1, 2}));
  for (int i = 0; i < 3; ++i) {  // outside the picture nothing is painted
    EXPECT_EQ(top.at(2, i), -1);
    EXPECT_EQ(top.at(i, 2), -1);
  }
}

TEST(TgaReadLevels, SkipsImageIdAndColourMap) {
  TgaHeader h = header(3, 8, 2, 1);
  h.id_length = 3;
  h.colormap_type = 1;
  h.colormap_spec[2] = 2;   // two entries
  h.colormap_spec[4] = 24;  // of three bytes
  // Three bytes of image ID and 2 * 3 bytes of colour map come before the pixels. They are all
  // 255, so a reader that failed to skip them would paint level 15 instead of 1 and 10.
  const std::string file =
      header_bytes(h) + pixels({255, 255, 255}) + std::string(6, '\xff') + pixels({16, 160});
  const Area a = load(file, tga_one_to_one(), 2, 1);
  EXPECT_EQ(a.at(0, 0), 1);
  EXPECT_EQ(a.at(1, 0), 10);
}

TEST(TgaReadLevels, LargerPictureIsClippedButWhollyRead) {
  std::string data;
  // Columns 0 to 571 hold 0x50, level 5, and the clipped ones 0xF0, level 15. Losing step at the
  // end of a row would bring a 15 into the grid.
  for (int i = 0; i < 640 * 480; ++i) data.push_back(static_cast<char>((i % 640) < 572 ? 0x50 : 0xF0));
  const std::string file = header_bytes(header(3, 8, 640, 480)) + data;
  std::FILE* f = stream_of(file);
  std::vector<std::int8_t> cells(572 * 465, -1);
  const TgaHeader h = tga_read_header(f);
  tga_read_levels(f, h, tga_one_to_one(), cells.data(), 572, 465);
  // Clipped pixels must be consumed too: 18 header bytes and 640 * 480 pixels leave the stream at
  // 307218.
  EXPECT_EQ(std::ftell(f), static_cast<long>(file.size()));
  std::fclose(f);
  for (std::int8_t c : cells) ASSERT_EQ(c, 5);
}

TEST(TgaReadLevels, BoxTwiceTheWidthPaintsOverlappingFourPixelBlocks) {
  const TgaPlacement p = tga_fit_box(6, 0, 3, 1);
  EXPECT_EQ(p.xscale, 2.0f);
  EXPECT_EQ(p.xstep, 3);
  // The pixels start at cells 0, 2 and 4 and paint four cells each. The next one covers the last
  // two of the block before, and the third is clipped at the width of 7.
  const Area a = load(header_bytes(header(3, 8, 3, 1)) + pixels({16, 32, 48}), p, 7, 1);
  EXPECT_EQ(std::vector<std::int8_t>(a.cells), std::vector<std::int8_t>({1, 1, 2, 2, 3, 3, 3}));
}

TEST(TgaReadLevels, OnePixelBoxTakesTheLastPixel) {
  // The last value alone reaches level 8; the one before it, 110, gives 6.
  const std::string data = pixels({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 130});
  for (bool top : {true, false}) {
    const Area a = load(header_bytes(header(3, 8, 4, 3, top)) + data, tga_fit_box(0, 0, 4, 3), 1, 1);
    EXPECT_EQ(a.at(0, 0), 130 / 16) << top;
  }
}

TEST(TgaReadLevels, HugeDeclaredPictureOverLittleData) {
  std::string data = pixels({255, 255, 255, 0, 0, 255, 16, 16, 16, 240, 240, 240});  // four colour pixels
  for (bool top : {true, false}) {
    // The header declares over four thousand million pixels, more than a signed 32-bit count
    // holds, while the data has four.
    const Area a = load(header_bytes(header(2, 24, 65535, 65535, top)) + data, tga_one_to_one(), 572, 465);
    for (int y = 0; y < 465; ++y)
      for (int x = 0; x < 572; ++x) {
        int want = 0;
        // From the top, the four pixels give levels 15, 3, 1 and 15. From the bottom they belong
        // to row 65534, far below the grid, so all cells are 0 from missing pixels.
        if (top && y == 0 && x < 4) want = std::vector<int>{15, 3, 1, 15}[x];
        ASSERT_EQ(a.at(x, y), want) << x << "," << y << " top " << top;
      }
  }
}

// The shortcut for pixels past the end must paint exactly what painting
// every declared pixel would, read from a stream or from memory.
TEST(TgaReadLevels, ShortFilesMatchPixelByPixelPainting) {
  struct Case {
    int type, width, height;
    bool top;
    int xspan, yspan;  // -1: one to one
    int area_w, area_h;
  } cases[] = {
      {3, 7, 5, true, -1, -1, 6, 4},  {3, 7, 5, false, -1, -1, 6, 4},    {2, 5, 9, true, -1, -1, 8, 8},
      {2, 5, 9, false, -1, -1, 8, 8}, {3, 3, 2, true, 10, 7, 11, 8},     {3, 3, 2, false, 10, 7, 11, 8},
      {2, 9, 13, true, 4, 5, 5, 6},   {2, 9, 13, false, 4, 5, 5, 6},     {3, 40, 30, false, 17, 23, 18, 24},
      {3, 1, 1, true, 0, 0, 1, 1},    {2, 300, 2, true, 571, 1, 572, 2}, {3, 2, 300, false, 3, 464, 4, 465},
  };
  // A fixed seed gives the same data on each run.
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    const int bpp = c.type == 2 ? 3 : 1;
    const std::size_t full = static_cast<std::size_t>(c.width) * c.height * bpp;
    std::string data(full, 0);
    // Never level 0; every other case in few values, so that colours repeat.
    const bool few = (&c - cases) % 2 == 1;
    // Few values means 40, 130 and 220; otherwise they run from 40 to 239. A complete pixel thus
    // has level 2 or more and cannot pass for a missing one.
    for (char& b : data) b = static_cast<char>(few ? rng() % 3 * 90 + 40 : rng() % 200 + 40);
    const TgaPlacement p = c.xspan < 0 ? tga_one_to_one() : tga_fit_box(c.xspan, c.yspan, c.width, c.height);
    // The cuts fall before, inside and after pixels: 5 x 9 in colour has 135 bytes, and 68 of them
    // are 22 pixels and two bytes. A length beyond the data, as 2 is for the 1 x 1 picture, keeps
    // all of it.
    for (std::size_t keep :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, full / 3, full / 2 + 1, full - 1, full}) {
      const std::string file =
          header_bytes(header(c.type, c.type == 2 ? 24 : 8, c.width, c.height, c.top)) + data.substr(0, keep);
      const Area got = load(file, p, c.area_w, c.area_h);
      const Area want = reference(file, p, c.area_w, c.area_h);
      ASSERT_EQ(got.cells, want.cells) << c.type << " " << c.width << "x" << c.height << " top " << c.top
                                       << " box " << c.xspan << " keep " << keep;
      // The memory reader is called without a placement, so it is compared for one-to-one cases
      // only.
      if (c.xspan < 0) {
        ASSERT_EQ(load_in_memory(file, c.area_w, c.area_h).cells, want.cells)
            << "from memory: " << c.type << " " << c.width << "x" << c.height << " top " << c.top << " keep "
            << keep;
      }
    }
  }
}
