// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "tools/input.h"
#include "tools/tools.h"
namespace tessaro {
const char* const toolname[14] = {};
std::int16_t toolsettings[kToolSettingsWords];
void inittoolsettings() {}
void Draw(int, int, int) {}
void Box(int, int) {}
void Box3d(int, int) {}
void Eli(int, int) {}
void Eli3d(int, int) {}
void Poly(int, int) {}
void Poly3d(int, int) {}
void Fill(int, int) {}
void Cyl(int, int) {}
void Freehanddraw(int, int) {}
int draginput(std::int16_t&, std::int16_t&, std::int16_t&, std::int16_t&, std::int16_t&, RubberBand) { return 1; }
int parallelograminput(std::int16_t*, std::int16_t&) { return 1; }
int cornerinput(std::int16_t*, std::int16_t*, std::int16_t&, std::int16_t&) { return 1; }
}  // namespace tessaro
