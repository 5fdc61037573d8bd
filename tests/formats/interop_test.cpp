// Depth maps we write open in other programs; Targa files that other
// programs write load here.
#include <gtest/gtest.h>

#include "formats/depth_map_file.h"
#include "formats/targa_level_reader.h"
#include "formats/tga_bytes.h"
#include "support/peers.h"
#include "support/run.h"

using namespace formats;
using namespace tgatest;

namespace {

// Blocks 36 pixels wide and 29 high, one level up per step right or down, wrapping after 15. Pixel
// x = 36, y = 29 gets 1 + 1 = 2. Steps along both axes make shifted, flipped or mirrored pictures
// compare unequal.
std::vector<std::int8_t> some_levels() {
  std::vector<std::int8_t> levels(kDepthMapPixels);
  for (long i = 0; i < kDepthMapPixels; ++i)
    levels[i] = static_cast<std::int8_t>((i % 572 / 36 + i / 572 / 29) % 16);
  return levels;
}

// The grey another program should see for each level: level 15 becomes 15 * 16 = 240, not 255.
std::string grey_of(const std::vector<std::int8_t>& levels) {
  std::string s;
  for (std::int8_t l : levels) s.push_back(static_cast<char>(l * 16));
  return s;
}

// Cells start at -1, which is no level, so whatever the reader leaves alone stays recognisable. An
// unsupported type and depth gives back all -1, and a file that won't open gives an empty vector,
// which the caller's size check catches. The order of calls matters: the extras lie between the
// header and the pixels in the same stream.
std::vector<std::int8_t> load_file(const std::filesystem::path& path, int width, int height) {
  std::vector<std::int8_t> cells(static_cast<std::size_t>(width) * height, -1);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {};
  const TgaHeader h = tga_read_header(f);
  if (tga_pair_supported(h)) {
    tga_skip_extras(f, h);
    tga_read_levels(f, h, tga_one_to_one(), cells.data(), width, height);
  }
  std::fclose(f);
  return cells;
}

// A 23 x 17 test picture, top row first: greys, or colours as r, g, b.
constexpr int kW = 23, kH = 17;
// Each row starts 23 * 37 = 851, or 83 modulo 256, further on than the one above, so swapped or
// flipped rows show up.
std::string test_grey() {
  std::string s;
  for (int i = 0; i < kW * kH; ++i) s.push_back(static_cast<char>((i * 37) % 256));
  return s;
}
// The three channels have their own step and start (the first pixel is 0, 90, 7), so exchanging
// red and blue changes the picture.
std::string test_rgb() {
  std::string s;
  for (int i = 0; i < kW * kH; ++i) {
    s.push_back(static_cast<char>((i * 53) % 256));
    s.push_back(static_cast<char>((i * 11 + 90) % 256));
    s.push_back(static_cast<char>((i * 29 + 7) % 256));
  }
  return s;
}

// Colours go through the project's own tga_color_value and tga_level, so this checks that the
// right bytes reach the right cells, not the colour formula itself. The picture is r, g, b while
// tga_color_value takes b, g, r.
std::vector<std::int8_t> expected_levels(const std::string& raw, bool colour) {
  std::vector<std::int8_t> levels;
  if (colour) {
    for (std::size_t i = 0; i < raw.size(); i += 3) {
      const auto r = static_cast<std::uint8_t>(raw[i]), g = static_cast<std::uint8_t>(raw[i + 1]),
                 b = static_cast<std::uint8_t>(raw[i + 2]);
      levels.push_back(static_cast<std::int8_t>(tga_level(tga_color_value(b, g, r))));
    }
  } else {
    // The cast to unsigned comes before the division: where char is signed, byte 200 would
    // otherwise be -56 and give -3 instead of 12.
    for (char c : raw) levels.push_back(static_cast<std::int8_t>(static_cast<std::uint8_t>(c) / 16));
  }
  return levels;
}

}  // namespace

// Each program found is asked for the decoded pixels, top row first, and these must equal the
// greys made from the levels. One program is enough for the test to count; it is skipped only when
// both are absent.
TEST(TgaInterop, DepthMapOpensInImageMagickAndPillow) {
  support::TempDir dir;
  const auto levels = some_levels();
  std::string bytes(kDepthMapFileSize, 0);
  encode_depth_map(levels.data(), reinterpret_cast<std::uint8_t*>(bytes.data()));
  const auto path = dir.write("DEPTH.TGA", bytes);
  const std::string want = grey_of(levels);
  if (support::have_convert()) {
    EXPECT_TRUE(support::convert_pixels(path, "gray") == want) << "ImageMagick reads other pixels";
  }
  if (support::have_pillow()) {
    EXPECT_TRUE(support::pillow_pixels(path, "L") == want) << "Pillow reads other pixels";
  }
  if (!support::have_convert() && !support::have_pillow())
    GTEST_SKIP() << "neither ImageMagick nor Pillow installed";
}

TEST(TgaInterop, LoadsFilesOfImageMagickAndPillow) {
  struct Case {
    const char* tool;
    bool colour;
    bool top;
  } cases[] = {{"convert", false, true}, {"convert", false, false}, {"convert", true, true},
               {"convert", true, false}, {"pillow", false, true},   {"pillow", false, false},
               {"pillow", true, true},   {"pillow", true, false}};
  const bool convert = support::have_convert(), pillow = support::have_pillow();
  if (!convert && !pillow) GTEST_SKIP() << "neither ImageMagick nor Pillow installed";
  support::TempDir dir;
  const std::string grey = test_grey(), rgb = test_rgb();
  dir.write("grey.raw", grey);
  dir.write("rgb.raw", rgb);
  const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
  int n = 0;
  for (const Case& c : cases) {
    // The number is taken before a missing tool skips its case, so a case keeps its file name
    // whichever tools are installed.
    const std::string name = "T" + std::to_string(n++) + ".TGA";
    const auto out = dir / name;
    const std::string raw = (dir / (c.colour ? "rgb.raw" : "grey.raw")).string();
    support::RunResult r;
    if (std::string(c.tool) == "convert") {
      if (!convert) continue;
      std::vector<std::string> args = {"-size", size, "-depth", "8",
                                       std::string(c.colour ? "rgb:" : "gray:") + raw};
      if (!c.colour) args.insert(args.end(), {"-type", "grayscale"});
      // ImageMagick 6 stores the rows in memory order whatever the origin bit
      // says, so a standard bottom-up file needs the rows flipped first.
      if (!c.top) args.push_back("-flip");
      args.insert(args.end(), {"-orient", c.top ? "TopLeft" : "BottomLeft", out.string()});
      r = support::run_tool(support::kConvert, args);
    } else {
      if (!pillow) continue;
      // The id text is 14 bytes long, so in these files the pixels begin at 18 + 14 = 32 and
      // loading them depends on tga_skip_extras.
      r = support::run_tool(
          support::kPython,
          {"-c",
           "import sys\nfrom PIL import Image\n"
           "im = Image.frombytes(sys.argv[1], (int(sys.argv[2]), int(sys.argv[3])),"
           " open(sys.argv[4], 'rb').read())\n"
           "im.save(sys.argv[5], orientation=int(sys.argv[6]), id_section=b'made by a test')",
           c.colour ? "RGB" : "L", std::to_string(kW), std::to_string(kH), raw, out.string(),
           c.top ? "1" : "-1"});
    }
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    const std::string file = dir.read(name);
    ASSERT_GE(file.size(), 18u);
    // Byte 2 is the image type. Demanding exactly 2 or 3 also rules out run-length files (10 and
    // 11), which the reader does not support.
    EXPECT_EQ(file[2], c.colour ? 2 : 3) << c.tool;
    EXPECT_EQ((file[17] & 0x20) != 0, c.top) << c.tool << " did not write the row order asked for";
    {  // the first stored row is the top row, or the bottom row
      const std::string& raw_bytes = c.colour ? rgb : grey;
      const std::size_t row = static_cast<std::size_t>(kW) * (c.colour ? 3 : 1);
      // For a bottom-up file the first stored row is the picture's last: grey byte 23 * 16 = 368
      // of the raw data, or 1104 in colour. Checking this first separates a tool that wrote
      // another row order from a fault in our loading.
      const std::size_t first = c.top ? 0 : row * (kH - 1);
      std::string stored = raw_bytes.substr(first, row);
      if (c.colour)
        for (std::size_t i = 0; i < stored.size(); i += 3) std::swap(stored[i], stored[i + 2]);  // to b, g, r
      // Byte 0 is the length of the id field, which pushes the pixels back.
      ASSERT_EQ(file.substr(18 + file[0], row), stored) << c.tool << " row order";
    }
    // Load into an area one larger than the picture: the rim stays untouched.
    const auto cells = load_file(out, kW + 1, kH + 1);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>((kW + 1) * (kH + 1)));
    const auto want = expected_levels(c.colour ? rgb : grey, c.colour);
    for (int y = 0; y <= kH; ++y)
      for (int x = 0; x <= kW; ++x) {
        // The wanted levels are top row first for both row orders, so a bottom-up file must come
        // out upright. Cells are 24 to a row and wanted levels 23, hence the two strides; column
        // 23 and row 17 must still be -1.
        const int expect = (x < kW && y < kH) ? want[y * kW + x] : -1;
        ASSERT_EQ(cells[y * (kW + 1) + x], expect)
            << c.tool << (c.colour ? " colour" : " grey") << (c.top ? " top-down" : " bottom-up") << " at "
            << x << "," << y;
      }
  }
}
