/*
 * Draws a full-screen page of help text and shows it until a key or a mouse click ends it. The
 * page is first composed in memory by render_help, from a constant table of text rows, and then
 * copied to the screen pixel by pixel where it differs. showhelp wraps this in a save and restore
 * of the screen pixels and the viewport, so the picture underneath comes back as it was. Text and
 * fills write straight into the buffer, with almost no bounds checks, so the table and the layout
 * constants must fit the screen together.
 */
#include "app/help.h"

#include <cstring>
#include <vector>

#include "app/live.h"
#include "geometry/geometry.h"
#include "screen/font8x8.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/mouse.h"

namespace tessaro {

namespace {

constexpr int kW = geometry::kScreenWidth;
constexpr int kH = geometry::kScreenHeight;

// The page's colours: the pop-up window's face and bevel, white text,
// headings in the label colour.
constexpr std::uint8_t kFace = 2, kLight = 3, kDark = 1, kText = 15, kHeading = 8;

struct Line {
  // Counted from kLeft, so column 2 starts at x = 8 + 8 * 2 = 24.
  int column;  // in 8-pixel cells
  std::uint8_t colour;
  const char* text;
};

// One entry a row of 9 pixels, from the top margin; nullptr text = blank.
constexpr Line kPage[] = {
    {29, kHeading, "TESSARO  -  HELP"},
    {0, 0, nullptr},
    {1, kHeading, "KEYS ON THE MAIN SCREEN"},
    {2, kText, "Up / Down        foreground level     Ctrl+Up / Ctrl+Down  background level"},
    {2, kText, "Left / Right     previous / next tool Mouse wheel (Ctrl)   the same levels"},
    {2, kText, "Ctrl+Z           undo a change        Ctrl+Y, Ctrl+Shift+Z redo"},
    {2, kText, "Ctrl+S           save the depth map   F2                   live stereogram"},
    {2, kText, "F1 / ESC         this page / quit     Alt+Enter            full screen"},
    {0, 0, nullptr},
    {1, kHeading, "TOOLS  (left button: foreground level, right: background; ESC cancels)"},
    {2, kText, "BOX          drag the first edge, release, move to the second edge, click"},
    {2, kText, "3D-BOX       like BOX, rising in steps from the outline to the middle"},
    {2, kText, "ELLIPSE      drag from the centre outwards and release"},
    {2, kText, "3D-ELLIPSE   like ELLIPSE, graded from the outline to the middle"},
    {2, kText, "POLYGON      press at the first corner, click the others, a key ends it"},
    {2, kText, "3D-POLYGON   like POLYGON, then click the peak (a key: the middle)"},
    {2, kText, "AREA-FILL    click: fills over every level up to its own level"},
    {2, kText, "CYLINDER     like BOX, graded across the box like a cylinder"},
    {2, kText, "FREEHAND     paint while the button is held"},
    {2, kText, "TEXT         click where it goes, type it, RETURN draws it"},
    {2, kText, "GRAB         drag: left copies, right cuts; then click to paste"},
    {2, kText, "CLEAR IMAGE  fills the picture with the background level"},
    {2, kText, "LOAD IMAGE   NAME.TGA (or NAME.PNG), 1:1 or stretched into a box"},
    {2, kText, "OKAY         makes the stereogram of the picture"},
    {2, kText, "A right click on AREA-FILL (or: the clicked level only), CYLINDER, FREEHAND"},
    {2, kText, "or TEXT opens its options; on GRAB it forgets the region to select anew."},
    {2, kText, "Press on a swatch (bottom left), then click a pixel to take its level."},
    {2, kText, "ROUND / LINEAR (bottom right): a click switches the relief tools' slope."},
    {0, 0, nullptr},
    {1, kHeading, "VIEWING A STEREOGRAM"},
    {2, kText, "Look through the screen, as at something far behind it, until the two dots"},
    {2, kText, "at the top become three; then the depth appears. Higher levels stand nearer."},
    {0, 0, nullptr},
    {1, kHeading, "FILES"},
    {2, kText, "Names get .TGA added and are taken in the directory Tessaro started in,"},
    {2, kText, "unless they start with \\ (from the root). Depth maps are 572 x 465 grey"},
    {2, kText, "Targa files, stereograms 640 x 480. OKAY first offers to save the depth"},
    {2, kText, "map: Y saves it and returns to the picture, N goes on to the stereogram."},
    {2, kText, "Ctrl+S saves at once. A Targa or PNG file dropped in loads as LOAD IMAGE."},
    {2, kText, "The work file is private: unlinked at once, under a random name."},
    {0, 0, nullptr},
    {24, kHeading, "Press any key to go back to the picture."},
};

// Row i starts at y = kTop + i * kRowHeight. The table's 42 rows put the last one at 12 + 41 * 11
// = 463, its glyphs ending at 470; a further row or a larger step needs room above the bottom
// bevel.
constexpr int kTop = 12;
constexpr int kRowHeight = 11;
constexpr int kLeft = 8;

// Both corners are inclusive, so x1 = 0 and x2 = 1 fill two columns. Nothing is clipped: the
// rectangle must lie within the screen.
void fill(std::uint8_t* out, int x1, int y1, int x2, int y2, std::uint8_t c) {
  const int width = x2 - x1 + 1;
  for (int y = y1; y <= y2; ++y) std::memset(out + y * kW + x1, c, static_cast<std::size_t>(width));
}

// Sets only the glyph's lit pixels, leaving the background as it is. A string too long for the row
// is cut at the last whole character; the bottom edge is not checked.
void text(std::uint8_t* out, int x, int y, std::uint8_t c, const char* s) {
  for (; *s && x + 8 <= kW; ++s, x += 8) {
    // The cast keeps a character above 127 from becoming a negative index.
    const screen::Glyph8x8& g = screen::font8x8_glyph(static_cast<unsigned char>(*s));
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b)
        if (g[static_cast<std::size_t>(r)] & (0x80 >> b)) out[(y + r) * kW + x + b] = c;
  }
}

// Puts `want` on the screen where it differs from what is there.
void show(const std::uint8_t* want) {
  const std::uint8_t* now = screen::pixels();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (now[y * kW + x] != want[y * kW + x]) putpixel(x, y, want[y * kW + x]);
}

}  // namespace

// `out` must hold kW * kH bytes, one colour each, row by row.
void render_help(std::uint8_t* out) {
  fill(out, 0, 0, kW - 1, kH - 1, kFace);
  // A raised bevel two pixels wide around the page.
  fill(out, 0, 0, kW - 1, 1, kLight);
  fill(out, 0, 0, 1, kH - 1, kLight);
  // The dark edges come after the light ones and so own the corners they share, bottom left and
  // top right.
  fill(out, 0, kH - 2, kW - 1, kH - 1, kDark);
  fill(out, kW - 2, 0, kW - 1, kH - 1, kDark);
  int y = kTop;
  for (const Line& l : kPage) {
    if (l.text) text(out, kLeft + 8 * l.column, y, l.colour, l.text);
    y += kRowHeight;
  }
}

void showhelp() {
  // The whole screen is kept in memory and put back pixel for pixel.
  const std::vector<std::uint8_t> saved(screen::pixels(), screen::pixels() + kW * kH);
  std::vector<std::uint8_t> page(kW * kH);
  render_help(page.data());

  viewporttype vp;
  // The page needs whole-screen coordinates, so the caller's viewport and clip flag are kept for
  // the end.
  getviewsettings(&vp);
  setviewport(0, 0, kW - 1, kH - 1, 1);
  live_view_hold(true);
  Mhide();
  show(page.data());
  Mshow();

  while (!kbhit() && !(M_buttonstatus & 3)) {
  }
  if (kbhit()) {
    // Left unread, that second code would reach the next reader as a key of its own.
    if (getch() == 0) getch();  // an extended key's scan code too
  } else {
    // A click closes the page and is not a press on the picture.
    while (M_buttonstatus & 3) {
    }
  }

  Mhide();
  // Must run before the old viewport returns, since show counts its coordinates from the screen's
  // corner.
  show(saved.data());
  Mshow();
  live_view_hold(false);
  setviewport(vp.left, vp.top, vp.right, vp.bottom, vp.clip);
}

}  // namespace tessaro
