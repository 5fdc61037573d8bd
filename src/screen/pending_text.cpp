// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "screen/graphics.h"
struct BgiFont {
  int id;
};
const BgiFont& builtin_font(int) {
  static BgiFont f{0};
  return f;
}
int registerfarbgifont(const BgiFont&) { return 0; }
void settextstyle(int, int, int) {}
void outtextxy(int, int, const char*) {}
int textwidth(const char*) { return 0; }
int textheight(const char*) { return 0; }
