// The depth-map save that comes before every stereogram, and the same save
// on its own (Ctrl+S).
#include <cctype>
#include <string>

#include "base/safe_write.h"
#include "dialogs/depth_dialogs.h"
#include "dialogs/file_dialog_ui.h"
#include "draw/primitives.h"
#include "formats/depth_map_file.h"
#include "geometry/geometry.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "workspace/layout.h"
#include "workspace/palette.h"
#include "workspace/picture_file.h"
#include "workspace/window.h"

namespace tessaro {

using base::safe_commit;
using base::safe_open;
using base::safe_write;
using base::SafeFile;
using formats::encode_depth_map;
using formats::kDepthMapFileSize;
using formats::kDepthMapPixels;

namespace {

std::int8_t savelevels[kDepthMapPixels];
std::uint8_t savebytes[kDepthMapFileSize];
SafeFile savefile;

// The name field, the write and its message, in the open window.
int savenamed();

}  // namespace

// Okay computes only when this returns 0, so answering Y ends that command even after a successful
// save, and the user has to start it again. Keys other than Y, N and ESC are ignored.
int Save() {
  openwindow("SAVE TARGA IMAGE");
  Mhide();
  showstatus("Press [Y] for YES, [N] for NO or [ESC] to escape");
  text3d(200, 231, 8, 3, 1, "DO YOU WANT TO SAVE THIS IMAGE");
  text3d(232, 261, 8, 3, 1, "BEFORE CALCULATING IT?");
  for (;;) {
    const int key = std::toupper(getch());
    if (key == 27) {
      closewindow();
      Mshow();
      resetstatus();
      return 1;
    }
    if (key == 'N') {
      closewindow();
      Mshow();
      return 0;
    }
    if (key == 'Y') break;
  }
  return savenamed();
}

void savenow() {
  openwindow("SAVE TARGA IMAGE");
  Mhide();
  savenamed();
}

namespace {

// Expects the window open and the mouse hidden; each way out closes the window, shows the mouse,
// resets the status line and returns 1.
int savenamed() {
  fillbox(199, 230, 440, 269, 2);
  showstatus("Enter name of image to be saved.");
  savenamelabels();
  if (enterfname()) {
    closewindow();
    Mshow();
    resetstatus();
    return 1;
  }

  const std::string path = tgahostpath();
  const bool opened = safe_open(savefile, path.c_str());
  progresspanel(289, "Saving...", 281);
  showstatus("Press [ANYKEY] to accept.");
  if (!opened) {
    iostat(kMsgCantOpen);
    closewindow();
    Mshow();
    resetstatus();
    return 1;
  }

  showstatus("Saving...");
  std::int8_t* level = savelevels;
  for (int y = geometry::kAreaTop; y <= geometry::kAreaBottom; ++y) {
    // The closing depends on the loop passing through row 160, so the drawing area has to include
    // that row; otherwise the window would stay open and be read as depth.
    if (y == 160) closewindow();  // rows from here on lie under the window
    // Levels are stored row by row from the top left. The low four bits of a pixel pick its entry
    // in `height`: colour 18 gives 18 & 15 = 2, so height[2].
    for (int x = geometry::kAreaLeft; x <= geometry::kAreaRight; ++x)
      *level++ = static_cast<std::int8_t>(height[getpixel(x, y) & 15]);
  }
  encode_depth_map(savelevels, savebytes);
  safe_write(savefile, savebytes, sizeof savebytes);
  const bool saved = safe_commit(savefile);
  // The picture's file name changes only after a successful commit, so a failed save leaves the
  // earlier one in place.
  if (saved) picturefile((std::string(fname) + ".TGA").c_str(), true);

  openwindow("SAVE TARGA IMAGE");
  progresspanel(289, "Saving...", 280);
  showstatus("Press [ANYKEY] to accept.");
  iostat(saved ? "IMAGE SUCCESSFULLY SAVED" : kMsgCantWrite);
  closewindow();
  Mshow();
  resetstatus();
  return 1;
}

}  // namespace

}  // namespace tessaro
