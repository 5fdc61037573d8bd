// Every drawing operation, and every primitive built on them, leaves the
// pixels outside a clipping viewport alone.
#include <functional>
#include <vector>

#include "draw/primitives.h"
#include "draw/widgets.h"
#include "geometry/geometry.h"
#include "screen/device_fixture.h"

using namespace tessaro;

using Clipping = DeviceTest;

namespace {

// One drawing call with the name that failure messages print, so a single loop can cover the whole
// list.
struct Op {
  const char* name;
  std::function<void()> draw;
};

// The viewport is (100, 100)-(199, 199); every figure crosses its edges.
const std::vector<Op>& ops() {
  static const std::vector<Op> list = {
      {"putpixel",
       [] {
         // In viewport coordinates the visible range is 0 to 99, so this diagonal has five pixels
         // before it and five (100 to 104) after it.
         for (int i = -5; i < 105; ++i) putpixel(i, i, 9);
       }},
      {"line", [] { line(-50, 50, 150, 60); }},
      {"lineto",
       [] {
         moveto(-10, -10);
         lineto(200, 110);
       }},
      {"rectangle", [] { rectangle(-10, 20, 300, 80); }},
      {"xor rectangle",
       [] {
         setwritemode(XOR_PUT);
         rectangle(-10, -10, 110, 50);
         // Put back so that XOR does not carry over into later drawing.
         setwritemode(COPY_PUT);
       }},
      {"drawpoly",
       [] {
         const int p[] = {-20, -20, 50, 120, 120, 30};
         drawpoly(3, p);
       }},
      {"bar", [] { bar(-30, 40, 130, 60); }},
      {"slash bar",
       [] {
         // Replaces the solid fill that the test sets before each operation, so a patterned fill
         // is clipped too.
         setfillstyle(LTSLASH_FILL, 9);
         bar(-30, -30, 130, 130);
       }},
      {"fillpoly",
       [] {
         const int p[] = {-50, 50, 50, -50, 150, 50, 50, 150};
         fillpoly(4, p);
       }},
      {"fillellipse", [] { fillellipse(50, 50, 80, 30); }},
      {"pieslice", [] { pieslice(0, 0, 0, 360, 70); }},
      {"floodfill", [] { floodfill(50, 50, 15); }},
      {"putimage",
       [] {
         static std::vector<unsigned char> block;
         block.assign(imagesize(0, 0, 199, 199), 0x99);
         // The first four bytes are width - 1 and height - 1, low byte first: 199 and 199 for a
         // block of 200 by 200 pixels.
         block[0] = 199;
         block[1] = 0;
         block[2] = 199;
         block[3] = 0;
         // From -50 the block covers screen 50 to 249 and overhangs all four sides of the
         // viewport.
         putimage(-50, -50, block.data(), COPY_PUT);
       }},
      {"text", [] { outtextxy(80, 40, "CLIPPED"); }},
      {"invertline", [] { invertline(-10, -10, 300, 40); }},
      {"invertquadangle", [] { invertquadangle(-10, 10, 120, -20, 150, 90, 20, 130); }},
      {"invertrectangle", [] { invertrectangle(-5, -5, 50, 50); }},
      {"inverteli", [] { inverteli(0, 50, 70, 40); }},
      {"fillbox", [] { fillbox(90, 90, 300, 300, 9); }},
      {"filleli", [] { filleli(99, 0, 20, 20, 9); }},
      {"filltriangle", [] { filltriangle(-40, 10, 150, 20, 50, 140, 9); }},
      {"fillquadangle", [] { fillquadangle(-40, -40, 140, -40, 140, 140, -40, 140, 9); }},
      {"field3d", [] { field3d(-3, -3, 102, 102, 5, 0, 3, 1); }},
      {"fillfield3d", [] { fillfield3d(-3, -3, 102, 102, 2, 9); }},
      {"text3d", [] { text3d(80, 50, 8, 3, 1, "EDGE"); }},
      {"Icon", [] { Icon(-20, 40, 120, 60, 2, 0, 2, 15, 3, 1, "BUTTON"); }},
  };
  return list;
}

}  // namespace

TEST_F(Clipping, NothingOutsideTheViewportChanges) {
  for (const Op& op : ops()) {
    // Each operation needs a fresh screen, because any nonzero pixel found below is blamed on it.
    SetUp();
    // The final 1 turns clipping on. Drawing coordinates now count from (100, 100), while the scan
    // below uses screen coordinates.
    setviewport(100, 100, 199, 199, 1);
    setcolor(9);
    setfillstyle(SOLID_FILL, 9);
    op.draw();
    // Counts pixels within the viewport, since an operation that draws nothing at all would
    // otherwise pass.
    int inside = 0;
    for (int y = 0; y < geometry::kScreenHeight; ++y)
      for (int x = 0; x < geometry::kScreenWidth; ++x) {
        if (!at(x, y)) continue;
        if (x >= 100 && x <= 199 && y >= 100 && y <= 199)
          ++inside;
        else
          ADD_FAILURE() << op.name << " changed " << x << "," << y;
      }
    EXPECT_GT(inside, 0) << op.name << " drew nothing inside";
  }
}
