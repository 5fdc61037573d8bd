// Every font of the device on one screen, against tests/golden/font_sheet.png:
// the 8x8 font's 256 characters, each stroked font's letters, digits and
// signs, and two larger sizes.
#include <gtest/gtest.h>

#include <string>

#include "support/screen_assert.h"
#include "text_fixture.h"

namespace {

class FontSheet : public TextTest {};

TEST_F(FontSheet, IsAsItWas) {
  clear();
  setcolor(15);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  for (int row = 0; row < 8; ++row) {
    std::string line;
    for (int i = 0; i < 32; ++i) line += static_cast<char>(row * 32 + i == 0 ? ' ' : row * 32 + i);
    outtextxy(4, 4 + 10 * row, line.c_str());
  }
  const char* sample = "AaBbGgQqXyz 0123456789 !?&%$#@()[]{}<>/\\|+-*=.,;:'\"";
  for (int font = TRIPLEX_FONT; font <= 10; ++font) {
    setcolor(font + 5 > 15 ? font - 5 : font + 5);
    settextstyle(font, HORIZ_DIR, 1);
    outtextxy(4, 90 + 34 * (font - 1), sample);
  }
  // Two larger sizes.
  setcolor(14);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  outtextxy(340, 4, "8x8 at size 2");
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  outtextxy(340, 30, "Triplex 4");
  EXPECT_SCREEN_MATCHES_GOLDEN(support::snapshot(), "font_sheet");
}

}  // namespace
