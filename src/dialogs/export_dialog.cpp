// Exporting the finished stereogram as a Targa file of the whole screen.
#include <cctype>
#include <string>

#include "base/safe_write.h"
#include "dialogs/file_dialog_ui.h"
#include "dialogs/okay.h"
#include "draw/primitives.h"
#include "formats/targa_header.h"
#include "geometry/geometry.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "stereo/levels.h"
#include "stereo/stereogram_file.h"
#include "workspace/palette.h"
#include "workspace/window.h"

namespace tessaro {

using base::safe_commit;
using base::safe_open;
using base::safe_write;
using base::SafeFile;
using formats::kColorStereogramFileSize;

namespace {

using geometry::kScreenHeight;
using geometry::kScreenWidth;

std::uint8_t screenindices[kScreenWidth * kScreenHeight];
std::uint8_t exportbytes[kColorStereogramFileSize];
SafeFile exportfile;

}  // namespace

void RecalcCols() {
  scale_palette(rgbpal);
}

// The screen itself is the source of the export, so the stereogram must still be on it, under the
// dialog. The target is opened before any pixel is read, so a failure is reported while the window
// is still up.
void SaveRDS(int kindoffset) {
  openwindow("SAVE TARGA RDS IMAGE");
  Mhide();
  text3d(264, 231, 8, 3, 1, "DO YOU WANT TO");
  text3d(272, 261, 8, 3, 1, "SAVE IT NOW?");
  int key;
  do key = std::toupper(getch());
  while (key != 'Y' && key != 'N');
  if (key == 'N') {
    closewindow();
    Mshow();
    return;
  }

  // Wipes both lines of the question before the name labels are drawn in the same window.
  fillbox(263, 230, 376, 269, 2);
  savenamelabels();
  if (enterfname()) {
    closewindow();
    Mshow();
    return;
  }

  const std::string path = tgahostpath();
  const bool opened = safe_open(exportfile, path.c_str());
  progresspanel(289, "Saving...", 281);
  if (!opened) {
    iostat(kMsgCantOpen);
    closewindow();
    Mshow();
    return;
  }

  // Fills `rgbpal`, which encode_stereogram reads below, so it has to come first.
  RecalcCols();
  std::uint8_t* index = screenindices;
  for (int y = 0; y < kScreenHeight; ++y) {
    // Closing restores the covered pixels before they are read; later, the dialog would end up in
    // the picture.
    if (y == 160) closewindow();  // rows from here on lie under the window
    for (int x = 0; x < kScreenWidth; ++x) *index++ = static_cast<std::uint8_t>(getpixel(x, y));
  }
  encode_stereogram(screenindices, rgbpal, kindoffset, exportbytes);
  // The length depends on the kind, so only that much of the buffer is written. The message below
  // follows the result of safe_commit alone.
  safe_write(exportfile, exportbytes, static_cast<std::size_t>(stereogram_file_size(kindoffset)));
  const bool saved = safe_commit(exportfile);

  // The window was closed at row 160, so it is opened again for the result, which iostat holds
  // until a key.
  openwindow("SAVE TARGA RDS IMAGE");
  progresspanel(289, "Saving...", 280);
  iostat(saved ? "IMAGE SUCCESFULLY SAVED" : kMsgCantWrite);
  closewindow();
  Mshow();
}

}  // namespace tessaro
