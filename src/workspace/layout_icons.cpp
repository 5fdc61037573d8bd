// The pictures on the toolbar icons' faces, tools 1 to 14 in pairs.
#include "workspace/layout_icons.h"

#include "draw/primitives.h"
#include "screen/graphics.h"

namespace tessaro {

namespace {

struct Point {
  int x, y;
};

// Light and dark shading of the 3D-ELLIPSE picture, in drawing order.
constexpr Point kEllipseLight[] = {{46, 42}, {47, 42}, {48, 42}, {49, 42}, {50, 42}, {50, 43}, {51, 43},
                                   {52, 43}, {52, 44}, {53, 44}, {53, 45}, {54, 45}, {54, 46}};
constexpr Point kEllipseFace[] = {{37, 46}, {38, 46}, {38, 47}, {39, 47}, {40, 47}, {39, 48}, {37, 48},
                                  {41, 48}, {38, 49}, {40, 49}, {42, 49}, {39, 50}, {41, 50}, {42, 50},
                                  {44, 50}, {40, 51}, {42, 51}, {43, 51}, {44, 51}, {46, 51}, {43, 52},
                                  {45, 52}, {46, 52}, {48, 52}, {50, 52}, {44, 53}, {46, 53}, {47, 53},
                                  {48, 53}, {49, 53}, {51, 53}};
constexpr Point kEllipseDark[] = {{37, 47}, {38, 48}, {37, 49}, {39, 49}, {38, 50}, {40, 50},
                                  {39, 51}, {41, 51}, {40, 52}, {41, 52}, {42, 52}, {44, 52},
                                  {41, 53}, {42, 53}, {43, 53}, {45, 53}, {44, 54}, {45, 54},
                                  {46, 54}, {47, 54}, {48, 54}, {49, 54}, {50, 54}};

// The AREA-FILL blob (closed by fillpoly) and the FREEHAND stroke (open).
constexpr int kBlob[] = {6,  108, 9,  104, 12, 102, 17, 102, 22, 103, 24, 107, 24, 108,
                         24, 112, 23, 117, 22, 119, 20, 120, 18, 119, 17, 117, 16, 114,
                         13, 112, 11, 112, 10, 113, 9,  113, 7,  112, 6,  110};
constexpr int kStroke[] = {6,  140, 9,  136, 12, 134, 17, 134, 22, 135, 24, 139, 24, 140,
                           23, 142, 21, 143, 18, 146, 18, 150, 20, 152, 22, 152, 24, 150};

template <int N>
void putpoints(const Point (&points)[N], int colour) {
  for (const Point& p : points) putpixel(p.x, p.y, colour);
}

}  // namespace

void drawiconpictures() {
  // 1 BOX, 2 3D-BOX (the top triangle stays white).
  fillbox(8, 5, 22, 25, 15);
  fillbox(40, 5, 54, 25, 15);
  filltriangle(47, 15, 40, 5, 40, 25, 3);
  filltriangle(47, 15, 54, 5, 54, 25, 1);
  filltriangle(47, 15, 54, 25, 40, 25, 0);

  // 3 ELLIPSE, 4 3D-ELLIPSE.
  filleli(15, 47, 10, 7, 15);
  filleli(47, 47, 10, 7, 3);
  putpoints(kEllipseLight, 15);
  putpoints(kEllipseFace, 2);
  putpoints(kEllipseDark, 1);

  // 5 POLYGON, 6 3D-POLYGON.
  filltriangle(15, 69, 5, 89, 25, 89, 15);
  filltriangle(47, 69, 37, 89, 57, 89, 15);
  filltriangle(47, 79, 37, 89, 57, 89, 1);
  filltriangle(47, 69, 47, 79, 37, 89, 3);

  // 7 AREA-FILL, 8 CYLINDER.
  setcolor(15);
  setfillstyle(LTSLASH_FILL, 15);
  fillpoly(20, kBlob);
  fillbox(39, 101, 55, 121, 0);
  fillbox(41, 101, 51, 121, 1);
  fillbox(43, 101, 47, 121, 3);
  setcolor(15);
  line(45, 101, 45, 121);

  // 9 FREEHAND-DRAW, 10 TEXT.
  setcolor(15);
  drawpoly(14, kStroke);
  settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 0);
  outtextxy(38, 123, "T");

  // 11 GRAB: a white square with its middles cut out leaves four brackets.
  setcolor(15);
  rectangle(8, 168, 22, 182);
  fillbox(12, 168, 18, 182, 2);
  fillbox(8, 172, 22, 178, 2);
  // 12 CLEAR IMAGE.
  setcolor(15);
  settextstyle(SMALL_FONT, HORIZ_DIR, 5);
  outtextxy(36, 167, "CLR");

  // 13 LOAD IMAGE, 14 OKAY.
  outtextxy(8, 193, "LO");
  outtextxy(8, 205, "AD");
  settextstyle(SMALL_FONT, HORIZ_DIR, 7);
  outtextxy(37, 195, "OK");
}

}  // namespace tessaro
