// The fixed workspace around the drawing area: the toolbar frames, the
// colour bar, the status line and the ROUND/LINEAR field; the pointer
// shape by screen zone; clicks on icons and colour cells.
#include "workspace/layout.h"

#include <cstdio>

#include "draw/primitives.h"
#include "draw/widgets.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "workspace/globals.h"
#include "workspace/layout_icons.h"
#include "workspace/palette.h"

namespace tessaro {

const char* const credit_name = "the Tessaro team";

// Name and year of the idle status text; exactly 19 characters, the
// credit name follows.
static const char kIdlePrefix[] = "Tessaro 2026  (c)  ";
static_assert(sizeof kIdlePrefix - 1 == 19);

void setupicons() {
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 2; ++c) {
      field3d(32 * c, 32 * r, 32 * c + 30, 32 * r + 30, 2, 0, 3, 1);
      fillfield3d(32 * c, 32 * r, 32 * c + 30, 32 * r + 30, 2, 2);
    }

  field3d(0, 224, 62, 468, 2, 1, 3, 1);
  fillfield3d(0, 224, 62, 468, 2, 2);
  for (int k = 0; k < 16; ++k) {
    field3d(3, 227 + 15 * k, 59, 240 + 15 * k, 2, 0, 3, 1);
    fillfield3d(3, 227 + 15 * k, 59, 240 + 15 * k, 2, color[k]);
  }

  field3d(64, 0, 639, 468, 2, 1, 3, 1);

  field3d(64, 470, 575, 479, 1, 1, 3, 1);
  field3d(577, 470, 639, 479, 1, 1, 3, 1);
  fillfield3d(64, 470, 575, 479, 1, 2);
  showrndlin();

  field3d(0, 470, 62, 479, 1, 1, 3, 1);
  fillfield3d(0, 470, 62, 479, 1, 2);
  field3d(2, 472, 30, 477, 1, 1, 3, 1);
  field3d(32, 472, 60, 477, 1, 1, 3, 1);

  drawiconpictures();
}

void setpaintingtool(int tool) {
  Mhide();
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 2; ++c) {
      const int t = 2 * r + c + 1;
      field3d(32 * c, 32 * r, 32 * c + 30, 32 * r + 30, 2, t == tool, 3, 1);
    }
  Mshow();
}

void showstatus(const char* text) {
  Mhide();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  fillbox(65, 471, 574, 478, 2);
  setcolor(15);
  // Centred on the screen's middle column; a long text runs past the frame.
  outtextxy(320 - textwidth(text) / 2, 471, text);
  Mshow();
}

void resetstatus() {
  char idle[80];
  std::snprintf(idle, sizeof idle, "%s%s", kIdlePrefix, credit_name);
  showstatus(idle);
}

void showrndlin() {
  Mhide();
  fillbox(578, 471, 638, 478, 2);
  setcolor(15);
  if (round)
    outtextxy(588, 471, "ROUND");
  else
    outtextxy(584, 471, "LINEAR");
  Mshow();
}

int SetMouseCursor(int lastzone) {
  const int x = M_xpos;
  const int y = M_ypos;
  const int zone = (x > 65 && x < 638 && y > 1 && y < 467) ? 1 : 0;
  if (zone != lastzone) {
    if (zone == 0)
      graphicMouseCursor(2, 1, arrow_shape);
    else
      graphicMouseCursor(8, 7, crosshair_shape);
  }
  return zone;
}

int ChkIcons() {
  int code = 0;
  for (int k = 0; k < 16; ++k) {
    const int b = CheckIcon(3, 227 + 15 * k, 59, 240 + 15 * k, 2, 3, 1, 0, 0x1E);
    if (b == 6) code = kIconSwatch + k;
    if (b == 0x18) code = kIconRight + kIconSwatch + k;
  }
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 2; ++c) {
      const int t = 2 * r + c + 1;
      const int b = CheckIcon(32 * c, 32 * r, 32 * c + 30, 32 * r + 30, 2, 3, 1, 0, 0x1E);
      if (b == 6) code = kIconTool + t;
      if (b == 0x18) code = kIconRight + kIconTool + t;
    }
  return code;
}

}  // namespace tessaro
