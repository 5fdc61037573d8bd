// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "workspace/layout.h"
#include "workspace/palette.h"
#include "workspace/window.h"
namespace tessaro {
const std::int16_t height[16] = {7, 4, 3, 2, 1, 0, 5, 6, 13, 8, 10, 9, 11, 12, 14, 15};
const std::int16_t color[16] = {5, 4, 3, 2, 1, 6, 7, 0, 9, 11, 10, 12, 13, 8, 14, 15};
std::int16_t rgbpal[16][3];
std::int16_t buprgbpal[16][3];
const std::int16_t start_rgbpal[16][3] = {};
void blackpalette() {}
void setuppalette() {}
void setcolors(int, int) {}
void clr(int, int) {}
int chkgetcol(std::int16_t&, std::int16_t&) { return 0; }
void setupicons() {}
void setpaintingtool(int) {}
void showstatus(const char*) {}
void resetstatus() {}
void showrndlin() {}
int SetMouseCursor(int z) { return z; }
int ChkIcons() { return 0; }
const char* const credit_name = "the Tessaro team";
void openwindow(const char*) {}
void closewindow() {}
}  // namespace tessaro
