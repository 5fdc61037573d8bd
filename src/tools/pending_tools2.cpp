// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "tools/tools.h"
namespace tessaro {
const char* const fontname[11] = {};
std::int16_t imageXlength, imageYlength;
void Textdraw(int, int) {}
void Grab(int) {}
void adjustpaintingtool(int) {}
void selectcyl(std::int16_t&) {}
void selectdraw(std::int16_t&, std::int16_t&) {}
void selecttext(std::int16_t&, std::int16_t&, std::int16_t&) {}
}  // namespace tessaro
