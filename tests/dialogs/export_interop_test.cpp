// Stereogram files open in other programs with the colours we meant.
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/okay.h"
#include "formats/targa_header.h"
#include "stereo/stereogram_file.h"
#include "stereo/supercolor.h"
#include "support/peers.h"
#include "support/run.h"
#include "workspace/palette.h"

using namespace tessaro;

// Encodes one screen in three kinds and compares the pixels each installed program decodes with
// pixels worked out here from the palette.
TEST(ExportInterop, StereogramFilesOpenInImageMagickAndPillow) {
  const bool convert = support::have_convert(), pillow = support::have_pillow();
  if (!convert && !pillow) GTEST_SKIP() << "neither ImageMagick nor Pillow installed";
  std::vector<std::uint8_t> screen(640 * 480);
  // The pattern shifts from row to row, so a flipped or displaced picture does not match.
  for (int i = 0; i < 640 * 480; ++i) screen[i] = static_cast<std::uint8_t>((i / 7 + i / 640) % 16);
  support::TempDir dir;
  for (int kind : {0, 16, 48}) {
    std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal);
    RecalcCols();
    std::int16_t pal[16][3];
    // A separate copy, taken before encoding, because kind 48 rewrites the palette it is given row
    // by row.
    std::memcpy(pal, rgbpal, sizeof pal);
    std::string file(stereogram_file_size(kind), 0);
    encode_stereogram(screen.data(), rgbpal, kind, reinterpret_cast<std::uint8_t*>(file.data()));
    const auto path = dir.write("RDS" + std::to_string(kind) + ".TGA", file);

    // What the picture must look like: red, green, blue, top row first.
    std::string want;
    for (int y = 0; y < 480; ++y) {
      // Rows 0 to 14 keep the scaled start colours; row 15 is the first computed one and passes 0.
      if (kind == 48 && y >= 15) CalcCols(pal, y - 15);
      for (int x = 0; x < 640; ++x) {
        const int p = screen[y * 640 + x];
        for (int k = 0; k < 3; ++k) want.push_back(static_cast<char>(kind == 0 ? (p ? 255 : 0) : pal[p][k]));
      }
    }
    if (convert) {
      EXPECT_TRUE(support::convert_pixels(path, "rgb") == want) << "ImageMagick, kind " << kind;
    }
    if (pillow) {
      EXPECT_TRUE(support::pillow_pixels(path, "RGB") == want) << "Pillow, kind " << kind;
    }
  }
  // No fixture resets the shared palette here, so the test does it itself.
  std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal);
}
