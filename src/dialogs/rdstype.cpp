// The dialog that asks for the kind of stereogram and whether to invert
// the depth.
#include <cstdint>

#include "dialogs/okay.h"
#include "draw/primitives.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "workspace/layout.h"
#include "workspace/window.h"

namespace tessaro {

std::int16_t invert = 0;
std::int16_t RDSType = 1;

namespace {

// The leading blanks line the names up.
const char* const kindname[4] = {"Black/White RDS", "  4 Color RDS", " 16 Color RDS", "Super Color RDS"};

void drawkinds(int selected) {
  for (int k = 1; k <= 4; ++k) {
    setcolor(k == selected ? 10 : 15);
    outtextxy(260, 218 + 10 * k, kindname[k - 1]);
  }
}

const char* inverttext() {
  return invert ? "YES" : " NO";
}

int cancel() {
  Mshow();
  closewindow();
  return 0;
}

}  // namespace

int GetRDStype() {
  openwindow("TYPE OF RDS-IMAGE");
  Mhide();
  setcolor(8);
  outtextxy(228, 198, "Calculate which kind of");
  outtextxy(280, 208, "RDS-IMAGE?");
  outtextxy(252, 287, "Invert Image:");
  setcolor(15);
  outtextxy(362, 287, inverttext());
  showstatus("Enter Type by using the arrow-keys, press [RETURN] when done.");

  int selected = RDSType;
  for (;;) {
    drawkinds(selected);
    int c = getch();
    if (c == 13) break;
    if (c == 27) return cancel();
    // An extended key's scan code acts like the plain code; so do the
    // capitals H, K, M and P.
    if (c == 0) c = getch();
    if (c == 75 || c == 72) selected = selected == 1 ? 4 : selected - 1;
    if (c == 77 || c == 80) selected = selected == 4 ? 1 : selected + 1;
  }

  drawkinds(0);
  showstatus("Press [Y] or [N] to select, [RETURN] when done.");
  int c;
  do {
    fillbox(362, 287, 394, 300, 2);
    setcolor(10);
    outtextxy(362, 287, inverttext());
    c = getch();
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c == 'Y') invert = 1;
    if (c == 'N') invert = 0;
    if (c == 27) return cancel();
  } while (c != 13);

  setcolor(15);
  Mshow();
  closewindow();
  RDSType = static_cast<std::int16_t>(selected);
  return selected;
}

}  // namespace tessaro
