// The title panel shown once the workspace is drawn: it reveals the
// palette and waits for a key or a click.
#include <cstring>

#include "app/app.h"
#include "draw/primitives.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "version.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

namespace tessaro {

const char* const ver = "V" TESSARO_VERSION;
const char* const credit_line = "made by";

// The first seven characters are the program's name; the title is cut to
// them once shown, for the exit text.
constexpr int kNameLength = 7;
char titletext[] = "Tessaro";
static_assert(sizeof titletext > kNameLength);

namespace {

const char* const kSubtitle1 = "the depth map painter";
const char* const kSubtitle2 = "for random-dot stereograms";
const char* const kSmallLine = "see in depth";

// Six lines in the 8x8 font, centred on x = 320; a gap before the last two.
struct InfoLine {
  int y;
  const char* text;
};
const InfoLine kInfo[6] = {
    {320, "Every colour is a depth level:"},
    {330, "cyan lies far away, white comes nearest."},
    {340, "Paint with the left and right button,"},
    {350, "pick tools and colours on the left."},
    {370, "OKAY makes the stereogram,"},
    {380, "F1 shows the help, ESC quits."},
};

void waitforanykey() {
  for (;;) {
    if (M_buttonstatus & 3) {
      while (M_buttonstatus & 3) {
      }
      return;
    }
    if (kbhit()) {
      if (getch() == 0) getch();  // the second code of an extended key
      return;
    }
  }
}

}  // namespace

void title() {
  Mhide();
  field3d(130, 60, 510, 420, 4, 0, 3, 1);
  fillfield3d(130, 60, 510, 420, 4, 2);
  field3d(138, 68, 502, 120, 3, 0, 3, 1);
  field3d(138, 124, 502, 412, 3, 0, 3, 1);

  setcolor(15);
  settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 6);
  for (int x = 177; x <= 179; ++x)
    for (int y = 60; y <= 61; ++y) outtextxy(x, y, titletext);

  settextstyle(SIMPLEX_FONT, HORIZ_DIR, 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      outtextxy(210 + i, 131 + j, kSubtitle1);
      outtextxy(188 + i, 152 + j, kSubtitle2);
    }

  settextstyle(SIMPLEX_FONT, HORIZ_DIR, 2);
  text3d(235, 208, 8, 3, 1, credit_line);
  text3d(247, 230, 8, 3, 1, credit_name);

  settextstyle(SMALL_FONT, HORIZ_DIR, 6);
  outtextxy(260, 291, kSmallLine);
  outtextxy(261, 291, kSmallLine);

  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  setcolor(15);
  for (const InfoLine& line : kInfo)
    outtextxy(320 - 4 * static_cast<int>(std::strlen(line.text)), line.y, line.text);
  outtextxy(448, 106, ver);

  setuppalette();
  showstatus("Press [ANYKEY] to continue");
  waitforanykey();

  fillbox(130, 60, 510, 420, 0);
  Mshow();
  graphicMouseCursor(8, 7, crosshair_shape);
  resetstatus();
  loadinbox = 0;
  grabimage = 1;
  titletext[kNameLength] = 0;
}

}  // namespace tessaro
