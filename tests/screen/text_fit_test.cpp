// The texts the interface draws at fixed places must stay inside their
// frames with the fonts we ship: icon captions in their faces, the colour
// bar labels in their cells, the title panel's lines in their panels.
#include <cstdio>
#include <string>

#include "text_fixture.h"

using TextFit = TextTest;

namespace {

struct Frame {
  int left, top, right, bottom;  // inclusive
};

// A text drawn at every (x, y) of x0..x1, y0..y1 (bold and embossed texts
// are several copies side by side).
struct Placed {
  const char* what;
  int font, size, x0, y0, x1, y1;
  const char* text;
  Frame frame;
};

// Toolbar icon faces: (32c + 2, 32r + 2)-(32c + 28, 32r + 28).
constexpr Frame face(int row, int col) {
  return {32 * col + 2, 32 * row + 2, 32 * col + 28, 32 * row + 28};
}
// Inside of the title panel's heading and body, within their 3-pixel bevels.
constexpr Frame kHeading = {141, 71, 499, 117};
constexpr Frame kBody = {141, 127, 499, 409};

const Placed kPlaced[] = {
    {"TEXT icon", TRIPLEX_SCR_FONT, 0, 38, 123, 38, 123, "T", face(4, 1)},
    {"CLEAR IMAGE icon", SMALL_FONT, 5, 36, 167, 36, 167, "CLR", face(5, 1)},
    {"LOAD IMAGE icon, line 1", SMALL_FONT, 5, 8, 193, 8, 193, "LO", face(6, 0)},
    {"LOAD IMAGE icon, line 2", SMALL_FONT, 5, 8, 205, 8, 205, "AD", face(6, 0)},
    {"OKAY icon", SMALL_FONT, 7, 37, 195, 37, 195, "OK", face(6, 1)},
    {"title", TRIPLEX_SCR_FONT, 6, 177, 60, 179, 61, "Tessaro", kHeading},
    {"title with descenders", TRIPLEX_SCR_FONT, 6, 177, 60, 179, 61, "Tessaro (g, y, j)", kHeading},
    {"subtitle 1", SIMPLEX_FONT, 3, 210, 131, 211, 132, "the depth map painter", kBody},
    {"subtitle 2", SIMPLEX_FONT, 3, 188, 152, 189, 153, "for random-dot stereograms", kBody},
    // Embossed: copies one pixel around the face.
    {"credit line", SIMPLEX_FONT, 2, 234, 207, 236, 209, "made by", kBody},
    {"credit name", SIMPLEX_FONT, 2, 246, 229, 248, 231, "the Tessaro team", kBody},
    {"small line", SMALL_FONT, 6, 260, 291, 261, 291, "see in depth", kBody},
};

}  // namespace

TEST_F(TextFit, FixedTextsStayInTheirFrames) {
  setcolor(15);
  for (const Placed& p : kPlaced) {
    clear();
    settextstyle(p.font, HORIZ_DIR, p.size);
    for (int y = p.y0; y <= p.y1; ++y)
      for (int x = p.x0; x <= p.x1; ++x) outtextxy(x, y, p.text);
    const Box b = ink();
    ASSERT_FALSE(b.empty()) << p.what;
    EXPECT_TRUE(b.left >= p.frame.left && b.top >= p.frame.top && b.right <= p.frame.right &&
                b.bottom <= p.frame.bottom)
        << p.what << ": ink (" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ") frame ("
        << p.frame.left << "," << p.frame.top << ")-(" << p.frame.right << "," << p.frame.bottom << ")";
  }
}

// The two lines of the LOAD IMAGE caption must not run into each other.
TEST_F(TextFit, LoadCaptionLinesKeepApart) {
  setcolor(15);
  settextstyle(SMALL_FONT, HORIZ_DIR, 5);
  outtextxy(8, 193, "LO");
  const Box first = ink();
  clear();
  outtextxy(8, 205, "AD");
  const Box second = ink();
  EXPECT_LT(first.bottom + 1, second.top);
}

// Colour cell k shows the label "%i" of k minus the background level,
// centred on x = 32 at y = 228 + 15k; its inside is (5, 229 + 15k)-(57, 238 + 15k).
TEST_F(TextFit, ColourBarLabelsFitTheirCells) {
  setcolor(15);
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  for (int background = 0; background <= 15; ++background)
    for (int k = 0; k <= 15; ++k) {
      char label[8];
      std::snprintf(label, sizeof label, "%i", k - background);
      clear();
      outtextxy(32 - textwidth(label) / 2, 228 + 15 * k, label);
      const Box b = ink();
      ASSERT_FALSE(b.empty()) << label;
      EXPECT_TRUE(b.left >= 5 && b.right <= 57 && b.top >= 229 + 15 * k && b.bottom <= 238 + 15 * k)
          << "label " << label << " in cell " << k << ": ink (" << b.left << "," << b.top << ")-(" << b.right
          << "," << b.bottom << ")";
    }
}
