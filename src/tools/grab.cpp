// GRAB: select a region into the swap file (copy or cut), then paste it
// any number of times, the background level's colour left transparent.
#include <cstdint>
#include <cstdio>

#include "draw/primitives.h"
#include "geometry/geometry.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/input.h"
#include "tools/tools.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

namespace tessaro {

std::int16_t imageXlength = 1;
std::int16_t imageYlength = 1;

namespace {

void grabband(int ax, int ay, int ex, int ey) {
  invertrectangle(ax, ay, ex, ey);
}

// Writes the region row by row, one palette index per byte, from offset 0.
// Returns 0 when every byte reached the file.
int writegrabrecord(int x0, int y0, int x1, int y1) {
  if (swpfle == nullptr || std::fseek(swpfle, 0, SEEK_SET) != 0) return 1;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (std::fputc(static_cast<int>(getpixel(x, y)), swpfle) == EOF) return 1;
    }
  }
  return std::fflush(swpfle) != 0 || std::ferror(swpfle) ? 1 : 0;
}

// The status line is wiped as soon as the tool returns, so the message
// waits for a key to be seen at all.
void grabfailed() {
  resetviewport();
  showstatus("Can't write the grabbed region to the SWAP-file, press [ANYKEY]");
  if (getch() == 0) getch();
  setviewport(geometry::kAreaLeft, geometry::kAreaTop, geometry::kAreaRight, geometry::kAreaBottom, 1);
}

void selectregion(int background) {
  std::int16_t ax, ay, ex, ey, leftflag;
  if (draginput(ax, ay, ex, ey, leftflag, grabband)) return;

  Mhide();
  const int x0 = ax < ex ? ax : ex;
  const int x1 = ax < ex ? ex : ax;
  const int y0 = ay < ey ? ay : ey;
  const int y1 = ay < ey ? ey : ay;
  if (writegrabrecord(x0, y0, x1, y1) != 0) {
    // Nothing is stored and, for a cut, nothing is erased: the next use
    // selects again.
    if (swpfle != nullptr) std::clearerr(swpfle);
    grabimage = 1;
    Mshow();
    grabfailed();
    return;
  }
  grabimage = 0;
  imageXlength = static_cast<std::int16_t>(x1 - x0 + 1);
  imageYlength = static_cast<std::int16_t>(y1 - y0 + 1);
  if (!leftflag) fillbox(x0, y0, x1, y1, color[background]);
  Mshow();
}

void pasteregion(int background) {
  int silhouette = 1;
  int cancel = 0;
  for (;;) {
    const int buttons = M_buttonstatus;
    if ((buttons & 3) == 0) break;
    silhouette = (buttons & 1) ? 0 : 1;
    if (kbhit()) {
      const int key = getch();
      if (key == 27) cancel = 1;
      if (key == 0) getch();  // an extended key's scan code is no ESC
    }
  }
  if (cancel) {
    while (M_buttonstatus & 3) {
    }
    return;
  }
  const int tx = M_xpos - 66;
  const int ty = M_ypos - 2;

  Mhide();
  const int transparent = color[background];
  if (swpfle != nullptr && std::fseek(swpfle, 0, SEEK_SET) == 0) {
    // Pixels outside the drawing area are clipped, but every byte is still
    // read so the rows stay aligned. A short record pastes only what it has.
    for (int r = 0; r < imageYlength; ++r) {
      for (int c = 0; c < imageXlength; ++c) {
        const int v = std::getc(swpfle);
        if (v == EOF) {
          std::clearerr(swpfle);
          Mshow();
          return;
        }
        if (v == transparent) continue;
        putpixel(tx + c, ty + r, silhouette ? transparent : v);
      }
    }
  }
  Mshow();
}

}  // namespace

void Grab(int background) {
  if (grabimage == 1) {
    selectregion(background);
  } else {
    pasteregion(background);
  }
}

}  // namespace tessaro
