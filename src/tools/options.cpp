// The option dialogs of AREA-FILL, CYLINDER, FREEHAND-DRAW and TEXT, opened by a right
// click on their icons. They edit the option words in place; the tools read
// them each time they start.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "draw/primitives.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/tools.h"
#include "workspace/layout.h"
#include "workspace/window.h"

namespace tessaro {

const char* const fontname[11] = {"DEFAULT", "TRIPLEX",     "SMALL",   "SANS_SERIF", "GOTHIC", "SCRIPT",
                                  "SIMPLEX", "TRIPLEX_SCR", "COMPLEX", "EUROPEAN",   "BOLD"};

namespace {

constexpr int kReturn = 13;
constexpr int kBackspace = 8;
constexpr int kExtended = 0x100;  // added to the scan code of an extended key

// One key; an extended key (0, then its scan code) comes back as one value
// above 255, so its scan code can never pass for a letter or a digit.
int readkey() {
  const int key = getch();
  if (key == 0) return kExtended + getch();
  return key;
}

int upper(int key) {
  return key < kExtended ? std::toupper(key) : key;
}

void label(int x, int y, int colour, const char* text) {
  setcolor(colour);
  outtextxy(x, y, text);
}

const char* yesno(int value) {
  return value != 0 ? "YES" : "NO ";
}

// A YES/NO field at (x, y), drawn in the editing colour until RETURN.
void yesnofield(int x, int y, std::int16_t& value) {
  for (;;) {
    fillbox(x, y, x + 24, y + 8, 2);
    label(x, y, 10, yesno(value));
    const int key = upper(readkey());
    if (key == kReturn) break;
    if (key == 'Y') value = 1;
    if (key == 'N') value = 0;
  }
}

// A one-digit field at (x, y): the last digit typed counts.
void digitfield(int x, int y, std::int16_t& value) {
  for (;;) {
    fillbox(x, y, x + 8, y + 8, 2);
    grprinti(x, y, value);
    const int key = readkey();
    if (key == kReturn) break;
    if (key >= '0' && key <= '9') value = static_cast<std::int16_t>(key - '0');
  }
}

}  // namespace

void selectcyl(std::int16_t& parallel) {
  label(204, 231, 8, "      PARALLEL DIRECTION:");
  label(204, 241, 8, "(otherwise PERPENDICULAR)");
  showstatus("Press [Y] or [N] to select, [RETURN] when done.");
  yesnofield(412, 236, parallel);
  resetstatus();
}

void selectfill(std::int16_t& uptolevel) {
  label(208, 231, 8, "up to the fill level:");
  label(184, 246, 8, "(otherwise the clicked level only)");
  showstatus("Press [Y] or [N] to select, [RETURN] when done.");
  yesnofield(384, 231, uptolevel);
  resetstatus();
}

void selectdraw(std::int16_t& size, std::int16_t& rectangular) {
  label(234, 235, 8, "    SIZE (0...50):");
  label(234, 255, 8, "RECTANGULAR SHAPE:");
  label(234, 265, 8, " (otherwise ROUND)");
  label(386, 260, 15, yesno(rectangular));

  // Two digit slots, tens and units; n of them are filled, from the left.
  int digit[2] = {size / 10, size - 10 * (size / 10)};
  int n = 2;
  showstatus("Enter Size, press [RETURN] when done.");
  for (;;) {
    fillbox(386, 235, 402, 243, 2);
    setcolor(10);
    if (n > 0) grprinti(386, 235, digit[0]);
    if (n > 1) grprinti(394, 235, digit[1]);
    const int key = readkey();
    if (key == kReturn) break;
    if (key == kBackspace && n > 0) {
      --n;
    } else if (key >= '0' && key <= '9' && n < 2) {
      digit[n] = key - '0';
      ++n;
    }
  }
  if (n == 1) size = static_cast<std::int16_t>(digit[0]);
  if (n == 2) size = static_cast<std::int16_t>(10 * digit[0] + digit[1]);
  if (size > 50) size = 50;
  fillbox(386, 235, 402, 243, 2);
  setcolor(15);
  grprinti(386, 235, size);

  showstatus("Press [Y] or [N] to select, [RETURN] when done.");
  yesnofield(386, 260, rectangular);
  resetstatus();
}

void selecttext(std::int16_t& size, std::int16_t& font, std::int16_t& thickness) {
  label(215, 229, 8, "     SIZE (0...9):");
  label(215, 244, 8, "        FONT NAME:");
  label(215, 259, 8, "THICKNESS (0...9):");
  label(367, 244, 15, fontname[font]);
  setcolor(15);
  grprinti(367, 259, thickness);

  showstatus("Enter Size, press [RETURN] when done.");
  setcolor(10);
  digitfield(367, 229, size);
  setcolor(15);
  grprinti(367, 229, size);

  showstatus("Enter Font Name with arrow-keys, press [RETURN] when done.");
  setcolor(10);
  for (;;) {
    fillbox(367, 244, 455, 252, 2);
    outtextxy(367, 244, fontname[font]);
    const int key = readkey();
    if (key == kReturn) break;
    if (key == kExtended + 75 || key == kExtended + 72) --font;
    if (key == kExtended + 77 || key == kExtended + 80) ++font;
    if (font < 0) font = 10;
    if (font > 10) font = 0;
  }
  setcolor(15);
  outtextxy(367, 244, fontname[font]);

  showstatus("Enter thickness, press [RETURN] when done.");
  setcolor(10);
  digitfield(367, 259, thickness);
  resetstatus();
}

void adjustpaintingtool(int tool) {
  if (tool != 7 && tool != 8 && tool != 9 && tool != 10) return;

  char title[40];
  std::strcpy(title, toolname[tool - 1]);
  std::strcat(title, " - OPTIONS");
  // The window's title and every field are laid out for the 8 x 8 font.
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  openwindow(title);
  Mhide();
  if (tool == 7) selectfill(toolsettings[kFillUpToLevel]);
  if (tool == 8) selectcyl(toolsettings[24]);
  if (tool == 9) selectdraw(toolsettings[27], toolsettings[28]);
  if (tool == 10) selecttext(toolsettings[30], toolsettings[31], toolsettings[32]);
  closewindow();
  Mshow();
}

}  // namespace tessaro
