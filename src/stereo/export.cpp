// Exporting the finished stereogram as a Targa file of the whole screen.
#include <cctype>
#include <cstring>
#include <string>

#include "draw/primitives.h"
#include "geometry/geometry.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "stereo/generator.h"
#include "stereo/stereo.h"
#include "stereo/stereogram_file.h"
#include "targa/file_dialog_ui.h"
#include "targa/safe_write.h"
#include "targa/targa.h"
#include "workspace/palette.h"
#include "workspace/window.h"

namespace tessaro {

namespace {

using geometry::kScreenHeight;
using geometry::kScreenWidth;

std::uint8_t screenindices[kScreenWidth * kScreenHeight];
std::uint8_t exportbytes[kColorStereogramFileSize];
SafeFile exportfile;

}  // namespace

void RecalcCols() {
  // 6-bit register values to 8 bits; product and sum in extended precision
  // with the double nearest to 4.05, so 50 becomes 202 rather than 203.
  for (auto& entry : rgbpal)
    for (auto& v : entry)
      v = static_cast<std::int16_t>(static_cast<long double>(v) * static_cast<long double>(4.05) + 0.5L);
}

void CalcCols(std::int16_t pal[16][3], int a) {
  const double t = a / 464.0;
  const int r = static_cast<int>(-90 * t + 0.5) + 90;
  const int g = static_cast<int>(80 * t + 0.5) + 60;
  const int b = static_cast<int>(-160 * t + 0.5) + 255;
  const int ground[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    pal[3][i] = static_cast<std::int16_t>(ground[i]);
    pal[2][i] = static_cast<std::int16_t>(ground[i] / 2);
    pal[5][i] = static_cast<std::int16_t>(ground[i] + (255 - ground[i]) / 2);
  }
}

long stereogram_file_size(int kindoffset) {
  return kindoffset == 0 ? kGreyStereogramFileSize : kColorStereogramFileSize;
}

void encode_stereogram(const std::uint8_t* indices, std::int16_t pal[16][3], int kindoffset,
                       std::uint8_t* out) {
  const bool grey = kindoffset == 0;
  encode_tga_header(make_tga_header(grey ? kTgaTypeGrey : kTgaTypeTrueColor, kScreenWidth, kScreenHeight),
                    out);
  out += kTgaHeaderSize;
  // The bytes of each palette index, renewed per row where the palette
  // changes from row to row (Super Color).
  std::uint8_t bytes[16][3];
  const auto make_table = [&] {
    for (int p = 0; p < 16; ++p) {
      bytes[p][0] = grey ? (p == 0 ? 0 : 255) : static_cast<std::uint8_t>(pal[p][2]);
      bytes[p][1] = static_cast<std::uint8_t>(pal[p][1]);
      bytes[p][2] = static_cast<std::uint8_t>(pal[p][0]);
    }
  };
  make_table();
  for (int y = 0; y < kScreenHeight; ++y) {
    if (kindoffset == kKindSuperColor && y >= 15) {
      CalcCols(pal, y - 15);
      make_table();
    }
    const std::uint8_t* row = indices + y * kScreenWidth;
    if (grey) {
      // Black for index 0, white for the rest. Block by block through a
      // copy, so that `out` may trail the indices it overwrites.
      constexpr int kBlock = 64;
      static_assert(kScreenWidth % kBlock == 0);
      for (int x = 0; x < kScreenWidth; x += kBlock) {
        std::uint8_t block[kBlock];
        std::memcpy(block, row + x, kBlock);
        for (std::uint8_t& b : block) b = (b & 15) != 0 ? 255 : 0;
        std::memcpy(out + x, block, kBlock);
      }
      out += kScreenWidth;
    } else {
      for (int x = 0; x < kScreenWidth; ++x, out += 3) {
        const std::uint8_t* b = bytes[row[x] & 15];
        out[0] = b[0];
        out[1] = b[1];
        out[2] = b[2];
      }
    }
  }
}

void SaveRDS(int kindoffset) {
  openwindow("SAVE TARGA RDS IMAGE");
  Mhide();
  text3d(264, 231, 8, 3, 1, "DO YOU WANT TO");
  text3d(272, 261, 8, 3, 1, "SAVE IT NOW?");
  int key;
  do key = std::toupper(getch());
  while (key != 'Y' && key != 'N');
  if (key == 'N') {
    closewindow();
    Mshow();
    return;
  }

  fillbox(263, 230, 376, 269, 2);
  savenamelabels();
  if (enterfname()) {
    closewindow();
    Mshow();
    return;
  }

  const std::string path = tgahostpath();
  const bool opened = safe_open(exportfile, path.c_str());
  progresspanel(289, "Saving...", 281);
  if (!opened) {
    iostat(kMsgCantOpen);
    closewindow();
    Mshow();
    return;
  }

  RecalcCols();
  std::uint8_t* index = screenindices;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (y == 160) closewindow();  // rows from here on lie under the window
    for (int x = 0; x < kScreenWidth; ++x) *index++ = static_cast<std::uint8_t>(getpixel(x, y));
  }
  encode_stereogram(screenindices, rgbpal, kindoffset, exportbytes);
  safe_write(exportfile, exportbytes, static_cast<std::size_t>(stereogram_file_size(kindoffset)));
  const bool saved = safe_commit(exportfile);

  openwindow("SAVE TARGA RDS IMAGE");
  progresspanel(289, "Saving...", 280);
  iostat(saved ? "IMAGE SUCCESFULLY SAVED" : kMsgCantWrite);
  closewindow();
  Mshow();
}

}  // namespace tessaro
