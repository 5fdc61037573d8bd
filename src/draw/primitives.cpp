// The program's drawing vocabulary on top of the device.
#include "draw/primitives.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "screen/graphics.h"

namespace tessaro {

void setupgraph() {
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  if (graphresult() != grOk) {
    std::fputs("Graphics error.\n", stdout);
    std::fflush(stdout);
    std::exit(1);
  }
}

void resetviewport() {
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
}

void invertpixel(int x, int y) {
  putpixel(x, y, getmaxcolor() - static_cast<int>(getpixel(x, y)));
}

namespace {

// Runs an XOR figure in colour 15 and puts colour and write mode back.
template <typename Draw>
void in_xor(Draw draw) {
  const int c = getcolor();
  setcolor(getmaxcolor());
  setwritemode(XOR_PUT);
  draw();
  setwritemode(COPY_PUT);
  setcolor(c);
}

}  // namespace

// Always from the upper end point (for a horizontal line from the second),
// so that both orders of the same points give the same pixels.
void invertline(int x1, int y1, int x2, int y2) {
  in_xor([&] {
    if (y1 < y2)
      line(x1, y1, x2, y2);
    else
      line(x2, y2, x1, y1);
  });
}

void invertquadangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  in_xor([&] {
    moveto(x1, y1);
    lineto(x2, y2);
    lineto(x3, y3);
    lineto(x4, y4);
    lineto(x1, y1);
  });
}

void invertrectangle(int x1, int y1, int x2, int y2) {
  in_xor([&] { rectangle(x1, y1, x2, y2); });
}

// A closed polygon of 89 vertices in the current colour. Each vertex gets
// the two segments meeting there and an inversion of its own, so it ends up
// inverted once like the rest of the outline.
void inverteli(int cx, int cy, int rx, int ry) {
  moveto(cx + rx, cy);
  setwritemode(XOR_PUT);
  for (double a = 0.1; a < 6.25; a += 0.07) {
    const int x = static_cast<int>(std::cos(a) * rx + cx);
    const int y = static_cast<int>(std::sin(a) * ry + cy);
    lineto(x, y);
    invertpixel(x, y);
  }
  lineto(cx + rx, cy);
  invertpixel(cx + rx, cy);
  setwritemode(COPY_PUT);
}

void fillbox(int x1, int y1, int x2, int y2, int color) {
  const int c = getcolor();
  setfillstyle(SOLID_FILL, color);
  bar(x1, y1, x2, y2);
  setcolor(c);
}

void filleli(int cx, int cy, int rx, int ry, int color) {
  const int c = getcolor();
  rx = std::abs(rx);
  ry = std::abs(ry);
  setcolor(color);
  setfillstyle(SOLID_FILL, color);
  fillellipse(cx, cy, rx, ry);
  setcolor(c);
}

void filltriangle(int x1, int y1, int x2, int y2, int x3, int y3, int color) {
  const int c = getcolor();
  setcolor(color);
  setfillstyle(SOLID_FILL, color);
  const int pts[] = {x1, y1, x2, y2, x3, y3};
  fillpoly(3, pts);
  moveto(x1, y1);
  lineto(x2, y2);
  lineto(x3, y3);
  lineto(x1, y1);
  setcolor(c);
}

void fillquadangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int color) {
  const int c = getcolor();
  setcolor(color);
  setfillstyle(SOLID_FILL, color);
  const int pts[] = {x1, y1, x2, y2, x3, y3, x4, y4};
  fillpoly(4, pts);
  moveto(x1, y1);
  lineto(x2, y2);
  lineto(x3, y3);
  lineto(x4, y4);
  lineto(x1, y1);
  setcolor(c);
}

// Ring by ring from the outside in: top and left in the first colour, then
// bottom and right in the second, the right edge stopping below the top so
// the top-right corner keeps the first colour.
void field3d(int x1, int y1, int x2, int y2, int width, int sunken, int light, int dark) {
  const int c = getcolor();
  const int first = sunken ? dark : light;
  const int second = sunken ? light : dark;
  for (int i = 0; i < width; ++i) {
    const int X = x1 + i, Y = y1 + i, R = x2 - i, B = y2 - i;
    setcolor(first);
    line(X, Y, R, Y);
    line(X, Y, X, B);
    setcolor(second);
    line(X, B, R, B);
    line(R, B, R, Y + 1);
  }
  setcolor(c);
}

void fillfield3d(int x1, int y1, int x2, int y2, int inset, int color) {
  fillbox(x1 + inset, y1 + inset, x2 - inset, y2 - inset, color);
}

// Nine copies; later ones overwrite earlier ones where strokes overlap.
void text3d(int x, int y, int face, int light, int dark, const char* text) {
  const int c = getcolor();
  setcolor(light);
  outtextxy(x - 1, y - 1, text);
  outtextxy(x, y - 1, text);
  outtextxy(x + 1, y - 1, text);
  setcolor(dark);
  outtextxy(x + 1, y, text);
  outtextxy(x - 1, y + 1, text);
  outtextxy(x + 1, y + 1, text);
  setcolor(light);
  outtextxy(x - 1, y, text);
  setcolor(dark);
  outtextxy(x, y + 1, text);
  setcolor(face);
  outtextxy(x, y, text);
  setcolor(c);
}

void grprinti(int x, int y, int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%i", value);
  outtextxy(x, y, buf);
}

int getcharYdist(int font, int size) {
  // Rows: fonts 0..10; columns: sizes 0..10 (size 0 is the default, size 4).
  static constexpr std::array<std::array<std::int16_t, 11>, 11> kYDist{{
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {10, 6, 6, 8, 10, 13, 16, 20, 25, 30, 40},
      {3, 2, 2, 2, 3, 4, 5, 6, 7, 9, 12},
      {11, 7, 7, 9, 11, 14, 18, 22, 28, 33, 44},
      {11, 7, 7, 9, 11, 14, 18, 22, 28, 33, 44},
      {16, 10, 10, 12, 16, 21, 26, 32, 40, 48, 65},
      {14, 9, 9, 11, 14, 18, 23, 28, 35, 42, 56},
      {10, 6, 6, 8, 10, 13, 16, 20, 25, 30, 40},
      {14, 9, 9, 11, 14, 18, 23, 28, 35, 42, 56},
      {13, 8, 8, 10, 13, 17, 21, 26, 32, 39, 52},
      {20, 12, 14, 15, 20, 27, 34, 40, 50, 60, 80},
  }};
  if (font < 0 || font > 10 || size < 0 || size > 10) return 0;
  return kYDist[static_cast<std::size_t>(font)][static_cast<std::size_t>(size)];
}

}  // namespace tessaro
