// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "screen/device_state.h"
#include "screen/graphics.h"
#include "screen/primitives.h"
#include "screen/widgets.h"
// Gives the device calls fixed results: drawing calls return without touching a pixel, and queries
// answer with constants whatever their arguments. Calls that report through a pointer, such as
// getviewsettings and getpalette, leave the caller's memory as it was. The one real object is the
// DeviceState behind state(), whose framebuffer pixels() exposes.
struct BgiDriver {
  int id;
};
// The extern declaration in graphics.h gives this const external linkage; without it, a
// namespace-scope const would be visible in this file only.
const BgiDriver VGA_driver{9};
int registerbgidriver(const BgiDriver&) { return VGA; }
void initgraph(int*, int*, const char*) {}
// 0 is grOk, so a check after initgraph passes.
int graphresult() { return 0; }
void closegraph() {}
// Largest valid x, not the width: columns run 0..639. resetmouselimit passes it on as the
// pointer's right limit.
int getmaxx() { return 639; }
int getmaxy() { return 479; }
int getmaxcolor() { return 15; }
void setcolor(int) {}
int getcolor() { return 15; }
void setfillstyle(int, int) {}
void setwritemode(int) {}
void setviewport(int, int, int, int, int) {}
void getviewsettings(viewporttype*) {}
void getpalette(palettetype*) {}
void setrgbpalette(int, int, int, int) {}
void putpixel(int, int, int) {}
unsigned getpixel(int, int) { return 0; }
void line(int, int, int, int) {}
void moveto(int, int) {}
void lineto(int, int) {}
void rectangle(int, int, int, int) {}
void drawpoly(int, const int*) {}
void bar(int, int, int, int) {}
void fillpoly(int, const int*) {}
void fillellipse(int, int, int, int) {}
void pieslice(int, int, int, int, int) {}
void floodfill(int, int, int) {}
unsigned imagesize(int, int, int, int) { return 0; }
void getimage(int, int, int, int, void*) {}
void putimage(int, int, const void*, int) {}
void setupgraph() {}
void resetviewport() {}
void invertpixel(int, int) {}
void invertline(int, int, int, int) {}
void invertquadangle(int, int, int, int, int, int, int, int) {}
void invertrectangle(int, int, int, int) {}
void inverteli(int, int, int, int) {}
void fillbox(int, int, int, int, int) {}
void filleli(int, int, int, int, int) {}
void filltriangle(int, int, int, int, int, int, int) {}
void fillquadangle(int, int, int, int, int, int, int, int, int) {}
void field3d(int, int, int, int, int, int, int, int) {}
void fillfield3d(int, int, int, int, int, int) {}
void text3d(int, int, int, int, int, const char*) {}
void grprinti(int, int, int) {}
int getcharYdist(int, int) { return 0; }
void Icon(int, int, int, int, int, int, int, int, int, int, const char*) {}
int InBox(int, int, int, int, int, int) { return 0; }
int ChkButton(int) { return 0; }
int CheckIcon(int, int, int, int, int, int, int, int, int) { return 0; }
namespace screen {
// The local static is built on the first call, so code running during static initialisation can
// use it too; every caller shares the same object.
DeviceState& state() {
  static DeviceState s;
  return s;
}
void plot(int, int, int) {}
const std::uint8_t* pixels() { return state().fb.data(); }
std::uint64_t generation() { return 0; }
std::array<Rgb8, 16> visible_colors() { return {}; }
}  // namespace screen
