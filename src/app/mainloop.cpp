// The one event loop: a key, the pointer shape, and a press either on the
// drawing area (the current tool) or on the toolbar, colour bar, swatches
// or ROUND/LINEAR field. Everything it starts runs modally inside a pass.
#include <cctype>
#include <cstdint>

#include "app/app.h"
#include "app/help.h"
#include "app/live.h"
#include "app/undo_commands.h"
#include "app/window_requests.h"
#include "dialogs/depth_dialogs.h"
#include "dialogs/okay.h"
#include "draw/primitives.h"
#include "host/keys.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/tools.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/palette.h"
#include "workspace/window.h"

namespace tessaro {

namespace {

constexpr int kEsc = 27;
constexpr int kKeySave = 19;  // Ctrl+S

int readupper() {
  return std::toupper(getch());
}

void quitquestion() {
  openwindow("QUIT PROGRAM");
  Mhide();
  text3d(236, 231, 8, 3, 1, "DO YOU REALLY WANT TO");
  text3d(284, 261, 8, 3, 1, "QUIT NOW?");
  int answer;
  do answer = readupper();
  while (answer != 'Y' && answer != 'N');
  if (answer == 'Y') {
    quit = 1;  // the window stays until the screen closes
    return;
  }
  closewindow();
  Mshow();
}

// Levels wrap within 0..15, the keyboard's tools within 1..10.
std::int16_t wraplevel(int level) {
  return static_cast<std::int16_t>(level < 0 ? 15 : level > 15 ? 0 : level);
}
std::int16_t wraptool(int tool) {
  return static_cast<std::int16_t>(tool < 1 ? 10 : tool > 10 ? 1 : tool);
}

}  // namespace

void mainloop() {
  std::int16_t foreground = 15;
  std::int16_t background = 7;
  std::int16_t tool = 9;
  std::int16_t zone = 0;

  while (quit == 0) {
    undo_track();
    windowrequests(foreground, background);
    live_view_background(background);
    if (kbhit()) {
      const int key = readupper();
      if (key == kEsc) {
        quitquestion();
        // Confirmed: nothing more of this pass may run (a button held while
        // answering would otherwise start a tool after the user quit).
        if (quit) break;
      } else if (key == kKeyUndo || key == kKeyRedo) {
        undo_step(key == kKeyRedo || host::last_key_shifted());
      } else if (key == kKeySave) {
        live_view_hold(true);
        savenow();
        live_view_hold(false);
      } else if (key == 0) {
        switch (getch()) {
          case host::kScanUp:
            foreground = wraplevel(foreground - 1);
            setcolors(foreground, background);
            break;
          case host::kScanDown:
            foreground = wraplevel(foreground + 1);
            setcolors(foreground, background);
            break;
          case host::kScanCtrlUp:
            background = wraplevel(background - 1);
            setcolors(foreground, background);
            break;
          case host::kScanCtrlDown:
            background = wraplevel(background + 1);
            setcolors(foreground, background);
            break;
          case host::kScanLeft:
            tool = wraptool(tool - 1);
            setpaintingtool(tool);
            break;
          case host::kScanRight:
            tool = wraptool(tool + 1);
            setpaintingtool(tool);
            break;
          case host::kScanF1:
            showhelp();
            break;
          case host::kScanF1 + 1:  // F2
            toggle_live_view();
            break;
          default:
            break;
        }
      }
    }

    zone = static_cast<std::int16_t>(SetMouseCursor(zone));
    if (!(M_buttonstatus & 3)) continue;

    if (zone == 1) {
      Draw(foreground, background, tool);
      continue;
    }

    const int code = ChkIcons();
    int clicked = 0;
    if (code != 0) {
      Mhide();
      if (code < kIconSwatch) {
        clicked = code - kIconTool;
        setpaintingtool(clicked);
      } else if (code < kIconRight) {
        foreground = static_cast<std::int16_t>(code - kIconSwatch);
        setcolors(foreground, background);
      } else if (code < kIconRight + kIconSwatch) {
        clicked = code - kIconRight - kIconTool;
        setpaintingtool(clicked);
        adjustpaintingtool(clicked);
        if (clicked == kToolGrab) grabimage = 1;  // GRAB selects a new region next
      } else {
        background = static_cast<std::int16_t>(code - kIconRight - kIconSwatch);
        setcolors(foreground, background);
      }
      Mshow();
    } else {
      if (chkgetcol(foreground, background)) setcolors(foreground, background);
      // Each coordinate is read as often as ever: every read polls the host.
      if (M_xpos > kRoundLinearLeft && M_xpos < kRoundLinearRight && M_ypos > kRoundLinearTop &&
          M_ypos < kRoundLinearBottom && (M_buttonstatus & 1)) {
        round = round ? 0 : 1;
        showrndlin();
        while (M_buttonstatus & 3) {
        }
      }
    }

    if (clicked >= 1 && clicked <= kToolGrab) {
      tool = static_cast<std::int16_t>(clicked);
      continue;
    }

    // A command icon was flashed sunken: the mark goes back to the tool.
    setpaintingtool(tool);
    if (code > kIconRight) continue;  // right clicks on commands do nothing more
    switch (clicked) {
      case kCommandClear:
        Mhide();
        clr(background, 1);
        Mshow();
        break;
      case kCommandLoad:
        loadimage();
        break;
      case kCommandOkay:
        live_view_hold(true);
        Okay(background);
        live_view_hold(false);
        zone = 0;  // the pointer shape is set anew on the next pass
        if (calcend == 0) {
          setpaintingtool(tool);
          setcolors(foreground, background);
          clr(background, 0);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace tessaro
