// Sizes reported by textwidth and textheight, and the choice of font.
#include <cstdlib>
#include <string>

#include "text_fixture.h"

using TextMetrics = TextTest;

namespace {

// Scale of each size 1..10 against size 4, as num / den.
struct Ratio {
  // Kept as integers so that the tests can cross-multiply instead of comparing rounded quotients.
  int size, num, den;
};
constexpr Ratio kRatios[] = {{1, 3, 5}, {2, 2, 3}, {3, 3, 4}, {4, 1, 1}, {5, 4, 3},
                             {6, 5, 3}, {7, 2, 1}, {8, 5, 2}, {9, 3, 1}, {10, 4, 1}};

}  // namespace

TEST_F(TextMetrics, BitmapFontIsEightPixelsPerCellTimesSize) {
  for (int size = 0; size <= 10; ++size) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
    // Size 0 counts as size 1 here, unlike the stroked fonts, where it means size 4. At size 3 the
    // cell is 24 pixels, so a text of 12 characters is 288 wide.
    const int cell = 8 * (size == 0 ? 1 : size);
    // The empty text has no width but still a full cell of height, and control or high bytes take
    // a cell like letters do.
    for (const char* s : {"", "A", "Hello, world", "\x01\xff"}) {
      EXPECT_EQ(textwidth(s), cell * static_cast<int>(std::string(s).size())) << "size " << size << " " << s;
      EXPECT_EQ(textheight(s), cell) << "size " << size;
    }
  }
}

TEST_F(TextMetrics, StrokedSizeZeroIsSizeFour) {
  for (int font = 1; font <= 10; ++font) {
    settextstyle(font, HORIZ_DIR, 4);
    const int w = textwidth("Tessaro Mg"), h = textheight("Tessaro Mg");
    settextstyle(font, HORIZ_DIR, 0);
    EXPECT_EQ(textwidth("Tessaro Mg"), w) << "font " << font;
    EXPECT_EQ(textheight("Tessaro Mg"), h) << "font " << font;
  }
}

// Every font and size: widths and heights follow the size ratios within
// the rounding of each character's advance, a text is as wide as its
// characters, and nothing is zero.
TEST_F(TextMetrics, StrokedSizesScaleTheSizeFourMetrics) {
  const std::string text = "Depth map 0123456789";
  for (int font = 1; font <= 10; ++font) {
    settextstyle(font, HORIZ_DIR, 4);
    const int w4 = textwidth(text.c_str()), h4 = textheight(text.c_str());
    for (const Ratio& r : kRatios) {
      settextstyle(font, HORIZ_DIR, r.size);
      // Makes sure the stroked font was really selected; after a fallback the figures would be
      // those of the bitmap font.
      ASSERT_EQ(graphresult(), grOk);
      const int w = textwidth(text.c_str()), h = textheight(text.c_str());
      const std::string where = "font " + std::to_string(font) + " size " + std::to_string(r.size);
      EXPECT_GT(w, 0) << where;
      EXPECT_GT(h, 0) << where;
      // Multiplied out by den, a one-pixel error in h weighs den and one in h4 weighs num. For
      // size 5 the allowance is 3 + 4 = 7 thirds of a pixel.
      EXPECT_LE(std::abs(h * r.den - h4 * r.num), r.den + r.num) << where << " height " << h << " vs " << h4;
      // The same allowance once per character, since each advance is rounded on its own. The 20
      // characters at size 5 get 140 thirds, about 47 pixels in total.
      const int slack = static_cast<int>(text.size()) * (r.den + r.num);
      EXPECT_LE(std::abs(w * r.den - w4 * r.num), slack) << where << " width " << w << " vs " << w4;
      int sum = 0;
      for (char c : text) sum += textwidth(std::string(1, c).c_str());
      EXPECT_EQ(w, sum) << where;
    }
  }
}

// textheight covers the ink of every glyph, ascenders and descenders alike.
TEST_F(TextMetrics, TextHeightCoversTheInk) {
  // The printable ASCII characters without the space, which leaves no ink.
  std::string all;
  for (int c = 33; c <= 126; ++c) all += static_cast<char>(c);
  for (int font = 0; font <= 10; ++font)
    for (int size : {1, 4, 10}) {
      settextstyle(font, HORIZ_DIR, size);
      setcolor(15);
      clear();
      // All glyphs on top of each other: their joint extent is what counts.
      for (char c : all) {
        const char s[2] = {c, 0};
        outtextxy(100, 50, s);
      }
      const Box b = ink();
      EXPECT_GE(b.top, 50) << "font " << font << " size " << size;
      // The bottom of the box is inclusive, so a text of height h starting at y = 50 may reach row
      // 50 + h - 1 at most.
      EXPECT_LT(b.bottom, 50 + textheight(all.c_str())) << "font " << font << " size " << size;
    }
}

TEST_F(TextMetrics, InvalidFontNumberFallsBackToTheBitmapFont) {
  // One number below the valid range, the first one above it, and one far beyond.
  for (int font : {-1, 11, 200}) {
    settextstyle(font, HORIZ_DIR, 2);
    EXPECT_EQ(graphresult(), grInvalidFontNum) << font;
    EXPECT_EQ(graphresult(), grOk);
    // The fallback keeps the requested size: 8 * 2 = 16 pixels for each cell.
    EXPECT_EQ(textheight("A"), 16) << font;
    EXPECT_EQ(textwidth("AB"), 32) << font;
  }
}

TEST_F(TextMetrics, UnregisteredFontFallsBackToTheBitmapFont) {
  // Clears the flag directly, because SetUp has already registered all ten stroked fonts.
  screen::state().font_registered[SIMPLEX_FONT] = false;
  settextstyle(SIMPLEX_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(graphresult(), grInvalidFont);
  EXPECT_EQ(textheight("A"), 32);

  EXPECT_EQ(registerfarbgifont(builtin_font(SIMPLEX_FONT)), SIMPLEX_FONT);
  settextstyle(SIMPLEX_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(graphresult(), grOk);
  // The bitmap font at size 4 is 32 high, so another height shows that the stroked font is back in
  // use.
  EXPECT_NE(textheight("A"), 32);
}

TEST_F(TextMetrics, OnlyTheTenStrokedFontsCanBeRegistered) {
  // SetUp registered these fonts before, so this also shows that registering one again returns its
  // number and sets no error.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(registerfarbgifont(builtin_font(n)), n);
  EXPECT_EQ(graphresult(), grOk);
  for (int n : {0, -3, 11}) {
    EXPECT_LT(registerfarbgifont(builtin_font(n)), 0) << n;
    EXPECT_NE(graphresult(), grOk) << n;
  }
}

TEST_F(TextMetrics, SizesBeyondTenDrawAsTen) {
  // One font of each kind, as bitmap and stroked sizes are scaled differently and both must stop
  // growing at 10.
  for (int font : {DEFAULT_FONT, SIMPLEX_FONT}) {
    settextstyle(font, HORIZ_DIR, 10);
    const int w = textwidth("Wide"), h = textheight("Wide");
    settextstyle(font, HORIZ_DIR, 25);
    EXPECT_EQ(textwidth("Wide"), w);
    EXPECT_EQ(textheight("Wide"), h);
  }
}

// A null pointer is measured as width 0 and drawn as nothing, so callers need not check for it.
TEST_F(TextMetrics, NullTextIsEmpty) {
  settextstyle(SIMPLEX_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(textwidth(nullptr), 0);
  outtextxy(10, 10, nullptr);
  EXPECT_EQ(nonzero(), 0);
}
