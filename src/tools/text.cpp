// TEXT: one line of typed text written into the depth map in one level,
// made bolder by stamping every character over a square of offsets.
#include <cstdint>

#include "draw/primitives.h"
#include "geometry/geometry.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/tools.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

namespace tessaro {

namespace {

constexpr int kTextBufferSize = 80;
constexpr int kMaxTextLength = 64;

}  // namespace

void Textdraw(int foreground, int background) {
  const int level = (M_buttonstatus & 1) ? foreground : background;

  while (M_buttonstatus & 3) {
  }
  const int px = M_xpos;
  const int py = M_ypos;

  const int size = toolsettings[30];
  const int font = toolsettings[31];
  const int thickness = toolsettings[32];

  char text[kTextBufferSize] = {};
  int i = 0;
  resetviewport();  // the status line lies outside the drawing area
  for (;;) {
    showstatus(text);
    const int key = getch();
    if (key == 0) {
      // An extended key has no character to give: drop its scan code too.
      getch();
    } else if (key == 8) {
      if (i > 0) {
        --i;
        text[i] = 0;
      }
    } else if (key == 27) {
      for (char& c : text) c = 0;
      i = 0;
      break;
    } else if (key == 13) {
      break;
    } else if (i < kMaxTextLength) {
      text[i] = static_cast<char>(key);
      ++i;
    }
  }

  setviewport(geometry::kAreaLeft, geometry::kAreaTop, geometry::kAreaRight, geometry::kAreaBottom, 1);
  settextstyle(font, HORIZ_DIR, size + 1);
  Mhide();
  setcolor(color[level]);

  const int yd = getcharYdist(font, size + 1);
  // The first copy (offset -T, -T) then has its top left at the press point.
  int x = px - 66 + thickness;
  const int y = py - 2 + thickness - 1 - yd;
  for (int k = 0; text[k] != 0; ++k) {
    const char character[2] = {text[k], 0};
    for (int dy = -thickness; dy <= thickness; ++dy) {
      for (int dx = -thickness; dx <= thickness; ++dx) {
        outtextxy(x + dx, y + dy, character);
      }
    }
    x += textwidth(character) + 2 * thickness;
  }

  Mshow();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
}

}  // namespace tessaro
