#include "dialogs/file_dialog_ui.h"

#include <cctype>
#include <cstring>

#include "draw/primitives.h"
#include "host/host.h"
#include "screen/graphics.h"
#include "screen/mouse.h"

namespace tessaro {

int instr(const char* text, char c) {
  const char set[2] = {c, 0};  // c = 0 makes an empty set: never found
  const char* p = std::strpbrk(text, set);
  return p ? static_cast<int>(p - text) : -1;
}

void showfname() {
  // A name longer than the field (a deep start-up directory) is cut at the
  // field's edges: drawn unclipped it would run out of the window, and
  // closing the window would leave those pixels on the picture.
  viewporttype vp;
  getviewsettings(&vp);
  setviewport(kFnameFieldLeft, kFnameFieldTop, kFnameFieldRight, kFnameFieldBottom, 1);
  outtextxy(320 - textwidth(fname) / 2 - kFnameFieldLeft, 240 - kFnameFieldTop, fname);
  setviewport(vp.left, vp.top, vp.right, vp.bottom, vp.clip);
}

int enterfname() {
  int n = static_cast<int>(std::strlen(fname));
  setcolor(10);
  for (;;) {
    fillbox(kFnameFieldLeft, kFnameFieldTop, kFnameFieldRight, kFnameFieldBottom, 2);
    showfname();
    const int key = std::toupper(getch());
    if (key == 8) {
      if (n > 0) fname[--n] = 0;
    } else if (key == 27) {
      return 1;
    } else if (key == 13) {
      return 0;
    } else if (n < kFnameMaxTyped && instr(kFnameChars, static_cast<char>(key)) >= 0) {
      fname[n++] = static_cast<char>(key);
    }
  }
}

int iostat(const char* message) {
  Mhide();
  text3d(320 - textwidth(message) / 2, 261, 10, 3, 1, message);
  Mshow();
  return getch();
}

void tganame(char out[kTgaPathSize]) {
  std::strcpy(out, fname);
  std::strcat(out, ".TGA");
}

std::string tgahostpath() {
  char name[kTgaPathSize];
  tganame(name);
  return host::map_dos_path(name);
}

void progresspanel(int titlex, const char* title, int bottom) {
  field3d(182, 220, 456, bottom, 4, 1, 3, 1);
  fillfield3d(182, 220, 456, bottom, 4, 2);
  text3d(titlex, 231, 8, 3, 1, title);
}

void savenamelabels() {
  setcolor(8);
  outtextxy(276, 215, "Image name:");
  outtextxy(232, 225, "( .TGA will be added )");
  outtextxy(224, 275, "(saves the whole screen)");
}

}  // namespace tessaro
