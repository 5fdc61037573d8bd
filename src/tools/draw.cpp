// Tool dispatch: a press in the drawing area runs the current tool with
// the pointer confined to the area and drawing clipped to it.
#include <cstring>

#include "draw/primitives.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/input.h"
#include "tools/tools.h"
#include "workspace/layout.h"

namespace tessaro {

// Indexed by tool number minus one, so the order must match the cases in Draw. The last three
// names have no case there.
const char* const toolname[14] = {
    "BOX",      "3D-BOX",        "ELLIPSE", "3D-ELLIPSE", "POLYGON",     "3D-POLYGON", "AREA-FILL",
    "CYLINDER", "FREEHAND-DRAW", "TEXT",    "GRAB",       "CLEAR IMAGE", "LOAD IMAGE", "OKAY",
};

std::int16_t toolsettings[kToolSettingsWords];

// Entries 0 to 54 start at 1, then the exceptions are set. The brush size serves as a radius: at
// 10 the square brush spans 21 pixels.
void inittoolsettings() {
  for (int i = 0; i <= 54; ++i) toolsettings[i] = 1;
  toolsettings[27] = 10;  // freehand brush size
  toolsettings[28] = 0;   // round brush
  toolsettings[30] = 8;   // text size
  toolsettings[31] = 6;   // SIMPLEX
  toolsettings[32] = 3;   // text thickness
}

// Sets up the pointer limit, status line and viewport, runs one tool, then undoes all three. A
// tool number without a case draws nothing but still passes through the setup and the reset.
void Draw(int foreground, int background, int tool) {
  setmouselimit(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
  static const char kPrefix[] = "You are drawing with the ";
  static const char kSuffix[] = "-function!";
  // Leaves 16 characters for the name; the longest, FREEHAND-DRAW, takes 13. A longer name needs
  // more room here.
  char status[sizeof kPrefix + 16 + sizeof kSuffix] = {};
  std::strcpy(status, kPrefix);
  if (tool >= 1 && tool <= 14) std::strcat(status, toolname[tool - 1]);
  std::strcat(status, kSuffix);
  showstatus(status);
  setdrawingviewport();
  replay_press(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
  switch (tool) {
    case 1:
      Box(foreground, background);
      break;
    case 2:
      Box3d(foreground, background);
      break;
    case 3:
      Eli(foreground, background);
      break;
    case 4:
      Eli3d(foreground, background);
      break;
    case 5:
      Poly(foreground, background);
      break;
    case 6:
      Poly3d(foreground, background);
      break;
    case 7:
      Fill(foreground, background);
      break;
    case 8:
      Cyl(foreground, background);
      break;
    case 9:
      Freehanddraw(foreground, background);
      break;
    case 10:
      Textdraw(foreground, background);
      break;
    case 11:
      Grab(background);
      break;
    default:
      break;
  }
  // Tools that are cancelled return early into the switch, so these resets run for them as well.
  resetmouselimit();
  resetviewport();
  resetstatus();
}

}  // namespace tessaro
