/*
 * Defines the shared globals, all constant-initialised before any code runs.
 */
#include "workspace/globals.h"

namespace tessaro {

std::int16_t quit = 0;
std::int16_t calcend = 0;
std::int16_t rdsperc = 50;
std::int16_t round = 1;
std::int16_t grabimage = 1;
std::int16_t loadinbox = 0;
char fname[kFnameSize] = {};
// Starts null, so it needs a buffer before use.
unsigned char* bitmap = nullptr;
std::FILE* swpfle = nullptr;

}  // namespace tessaro
