// What outtextxy draws: glyphs, colour, placement and clipping.
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "text_fixture.h"

using TextRender = TextTest;

namespace {

std::string where(int font, int size) {
  return "font " + std::to_string(font) + " size " + std::to_string(size);
}

}  // namespace

TEST_F(TextRender, EveryPrintableCharacterHasAGlyphInEveryFont) {
  setcolor(15);
  for (int font = 0; font <= 10; ++font) {
    settextstyle(font, HORIZ_DIR, 4);
    for (int c = 33; c <= 126; ++c) {
      clear();
      const char s[2] = {static_cast<char>(c), 0};
      outtextxy(100, 100, s);
      EXPECT_GT(count(15), 0) << where(font, 4) << " '" << s << "'";
      EXPECT_GT(textwidth(s), 0) << where(font, 4) << " '" << s << "'";
    }
    clear();
    outtextxy(100, 100, " ");
    EXPECT_EQ(nonzero(), 0) << where(font, 4);
    EXPECT_GT(textwidth(" "), 0) << where(font, 4);
  }
}

TEST_F(TextRender, BytesWithoutAGlyph) {
  setcolor(15);
  // The bitmap font shows a box in a full cell, the stroked fonts a blank.
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  outtextxy(10, 10, "\x01");
  const Box b = ink();
  EXPECT_FALSE(b.empty());
  EXPECT_GE(b.left, 10);
  EXPECT_LE(b.right, 17);
  for (int font = 1; font <= 10; ++font) {
    clear();
    settextstyle(font, HORIZ_DIR, 4);
    outtextxy(10, 10, "\x01\x7f\xe4");
    EXPECT_EQ(nonzero(), 0) << where(font, 4);
    EXPECT_EQ(textwidth("\x01"), textwidth(" ")) << where(font, 4);
  }
}

// Text is drawn in the current colour, over whatever is there, in copy mode
// even while lines are being drawn in XOR.
TEST_F(TextRender, DrawsInTheCurrentColourAndIgnoresXor) {
  for (int font : {DEFAULT_FONT, SMALL_FONT, BOLD_FONT}) {
    clear();
    settextstyle(font, HORIZ_DIR, 5);
    setcolor(9);
    outtextxy(50, 50, "Wq");
    const std::vector<std::uint8_t> plain = snapshot();

    noise();
    const std::vector<std::uint8_t> before = snapshot();
    setwritemode(XOR_PUT);
    outtextxy(50, 50, "Wq");
    setwritemode(COPY_PUT);
    std::vector<std::uint8_t> want = before;
    for (std::size_t i = 0; i < plain.size(); ++i)
      if (plain[i]) want[i] = 9;
    ASSERT_SCREEN_EQ(snapshot(), want) << "font " << font;
  }
}

// Drawing elsewhere moves the picture and nothing else; in a viewport the
// coordinates are relative to its corner.
TEST_F(TextRender, PlacementIsATranslation) {
  setcolor(15);
  for (int font = 0; font <= 10; ++font) {
    settextstyle(font, HORIZ_DIR, 3);
    clear();
    outtextxy(40, 30, "Ag");
    const Box a = ink();
    const std::vector<std::uint8_t> first = snapshot();
    clear();
    setviewport(30, 20, 400, 300, 1);
    outtextxy(27, 13, "Ag");  // absolute (57, 33)
    const std::vector<std::uint8_t> moved = snapshot();
    for (int y = a.top; y <= a.bottom; ++y)
      for (int x = a.left; x <= a.right; ++x)
        ASSERT_EQ(moved[(y + 3) * geometry::kScreenWidth + x + 17], first[y * geometry::kScreenWidth + x])
            << where(font, 3);
  }
}

// Clipping keeps exactly the part of the text inside the viewport.
TEST_F(TextRender, ClippedToTheViewport) {
  setcolor(12);
  for (int font : {DEFAULT_FONT, TRIPLEX_FONT, SCRIPT_FONT}) {
    settextstyle(font, HORIZ_DIR, 6);
    clear();
    outtextxy(80, 90, "Clipped text");
    const std::vector<std::uint8_t> full = snapshot();
    clear();
    setviewport(100, 100, 180, 120, 1);
    outtextxy(-20, -10, "Clipped text");
    const std::vector<std::uint8_t> clipped = snapshot();
    int inside = 0;
    for (int y = 0; y < geometry::kScreenHeight; ++y)
      for (int x = 0; x < geometry::kScreenWidth; ++x) {
        const bool in = x >= 100 && x <= 180 && y >= 100 && y <= 120;
        const std::size_t i = static_cast<std::size_t>(y) * geometry::kScreenWidth + x;
        ASSERT_EQ(clipped[i], in ? full[i] : 0) << "font " << font << " at " << x << "," << y;
        inside += in && full[i];
      }
    EXPECT_GT(inside, 0) << "font " << font;
  }
}

// Text far outside the screen is simply not drawn.
TEST_F(TextRender, FarOutsideDrawsNothing) {
  settextstyle(BOLD_FONT, HORIZ_DIR, 10);
  for (auto [x, y] : {std::pair{-30000, 10}, std::pair{10, 30000}, std::pair{2000, -2000}}) {
    outtextxy(x, y, "Far away");
    EXPECT_EQ(nonzero(), 0) << x << "," << y;
  }
}

// The bitmap font at size n is the size-1 picture with every dot n x n.
TEST_F(TextRender, BitmapSizesMagnifyEachDot) {
  setcolor(15);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  outtextxy(0, 0, "R8g");
  const std::vector<std::uint8_t> one = snapshot();
  for (int n = 2; n <= 10; ++n) {
    clear();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, n);
    outtextxy(5, 7, "R8g");
    for (int y = 0; y < 8 * n; ++y)
      for (int x = 0; x < 24 * n; ++x)
        ASSERT_EQ(at(5 + x, 7 + y), one[(y / n) * geometry::kScreenWidth + x / n]) << "size " << n;
    EXPECT_EQ(nonzero(),
              [&] {
                int dots = 0;
                for (int y = 0; y < 8; ++y)
                  for (int x = 0; x < 24; ++x) dots += one[y * geometry::kScreenWidth + x] != 0;
                return dots * n * n;
              }())
        << "size " << n;
  }
}

// Characters follow each other at their own widths: a text looks like its
// characters drawn one by one, each advanced by textwidth.
TEST_F(TextRender, TextIsItsCharactersSideBySide) {
  setcolor(15);
  const std::string text = "Wavy, jig!";
  for (int font = 0; font <= 10; ++font) {
    settextstyle(font, HORIZ_DIR, 2);
    clear();
    outtextxy(10, 40, text.c_str());
    const std::vector<std::uint8_t> whole = snapshot();
    clear();
    int x = 10;
    for (char c : text) {
      const char s[2] = {c, 0};
      outtextxy(x, 40, s);
      x += textwidth(s);
    }
    EXPECT_EQ(x - 10, textwidth(text.c_str())) << where(font, 2);
    EXPECT_SCREEN_EQ(snapshot(), whole) << where(font, 2);
  }
}
