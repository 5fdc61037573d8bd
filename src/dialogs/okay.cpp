// The OKAY command: from the depth map on screen to a random-dot
// stereogram filling the screen, shown until a key, offered for export,
// then the depth map comes back.
#include "dialogs/okay.h"

#include <cstring>

#include "dialogs/depth_dialogs.h"
#include "geometry/geometry.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "stereo/generator.h"
#include "stereo/random.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/swap.h"

namespace tessaro {

namespace {

// The screen as the computation sees it. Each finished row goes to the
// screen before the keyboard is polled, so the run shows its progress and
// counts as busy, not waiting, to the host.
RdsPicture picture;

void showrows(int first, int last) {
  for (int y = first; y <= last; ++y) {
    const std::uint8_t* row = picture[y];
    for (int x = 0; x < geometry::kScreenWidth; ++x) putpixel(x, y, row[x]);
  }
}

bool escape_after_row(int row) {
  showrows(row, row);
  return kbhit() && getch() == 27;
}

void endrun() {
  if (calcend == 0) {
    RestoreScreen();
  } else {
    quit = 1;
  }
  Mshow();
}

}  // namespace

void Okay(int background) {
  if (Save() != 0) return;
  int kind = GetRDStype();
  if (kind == 0) return;
  int kindoffset = 16 * kind - 16;

  Mhide();
  if (calcend == 0 && BackupScreen() != 0) {
    // The depth map could not be saved completely, so it could not be
    // brought back: leave it on the screen and compute nothing.
    showstatus("Can't back up the image: no RDS computed. Press a key.");
    // Part of a grabbed region may have been overwritten in the swap file.
    grabimage = 1;
    if (getch() == 0) getch();
    resetstatus();
    Mshow();
    return;
  }

  std::memcpy(picture, screen::pixels(), sizeof picture);
  StereogramSteps steps;
  steps.before_linking = [] { showrows(0, geometry::kScreenHeight - 1); };
  steps.after_row = escape_after_row;
  if (compute_stereogram(picture, {kindoffset, invert, rdsperc, background}, rds_state, steps)) {
    endrun();
    return;
  }
  showrows(0, kFirstOutputRow - 1);

  // An extended key's second code is taken too, so that it cannot answer
  // the export question.
  if (getch() == 0) getch();
  SaveRDS(kindoffset);
  endrun();
}

}  // namespace tessaro
