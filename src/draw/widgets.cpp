// Bevelled buttons: drawing, hit tests, and following a press to its end.
#include "draw/widgets.h"

#include <algorithm>

#include "draw/primitives.h"
#include "screen/graphics.h"
#include "screen/mouse.h"

namespace tessaro {

namespace {

constexpr int kLeftCode = 6;      // left pressed and released bits of the event mask
constexpr int kRightCode = 0x18;  // right pressed and released bits

}  // namespace

void Icon(int x1, int y1, int x2, int y2, int width, int sunken, int fillcolor, int captioncolor, int light,
          int dark, const char* caption) {
  const int c = getcolor();
  field3d(x1, y1, x2, y2, width, sunken, light, dark);
  fillfield3d(x1, y1, x2, y2, width, fillcolor);
  setcolor(captioncolor);
  // Centred by integer halves cut toward zero; a wide caption spills over.
  outtextxy((x1 + x2 - textwidth(caption)) / 2 + 1, (y1 + y2 - textheight(caption)) / 2 + 1, caption);
  setcolor(c);
}

// Strictly inside: the outermost ring of a button does not count.
int InBox(int x, int y, int x1, int y1, int x2, int y2) {
  return std::min(x1, x2) < x && x < std::max(x1, x2) && std::min(y1, y2) < y && y < std::max(y1, y2);
}

// With both buttons down and both allowed, the right one wins.
int ChkButton(int mask) {
  // One read: both tests see the same state, so buttons released together
  // never look like one released before the other.
  const int buttons = M_buttonstatus;
  int code = 0;
  if ((buttons & 1) && (mask & kLeftCode)) code = kLeftCode;
  if ((buttons & 2) && (mask & kRightCode)) code = kRightCode;
  return code;
}

// Follows a press that starts inside the button: the frame sinks while the
// pointer is inside and rises when it leaves; the click counts only when the
// last allowed button is released inside. Returns the code of the last
// pass's button, or 0.
int CheckIcon(int x1, int y1, int x2, int y2, int width, int light, int dark, int redraw, int mask) {
  if (!InBox(M_xpos, M_ypos, x1, y1, x2, y2)) return 0;
  int inside = 0, drawn = 0, code = 0;
  for (int b = ChkButton(mask); b != 0; b = ChkButton(mask)) {
    code = b;
    inside = InBox(M_xpos, M_ypos, x1, y1, x2, y2);
    if (inside != drawn) {
      drawn = inside;
      Mhide();
      field3d(x1, y1, x2, y2, width, inside, light, dark);
      Mshow();
    }
  }
  if (inside == 0) return 0;
  if (redraw) {
    Mhide();
    field3d(x1, y1, x2, y2, width, 0, light, dark);
    Mshow();
  }
  return code;
}

}  // namespace tessaro
