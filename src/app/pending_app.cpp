// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "app/app.h"
namespace tessaro {
int tessaro_main(int, char**) { return 0; }
void title() {}
void exittxt() {}
const char* const ver = "V2.1";
}  // namespace tessaro
