// Application globals shared by the program layers. The program's own
// names are kept; they live in namespace tessaro only because `round`
// would otherwise clash with the C library's round().
#pragma once

#include <cstdint>
#include <cstdio>

namespace tessaro {

extern std::int16_t quit;       // ends the main loop
extern std::int16_t calcend;    // /calcend: end after one stereogram run
extern std::int16_t rdsperc;    // /rdsperc=: black-dot threshold
extern std::int16_t round;      // 1 ROUND, 0 LINEAR grading of relief tools
extern std::int16_t grabimage;  // 1: next GRAB selects; 0: GRAB pastes
extern std::int16_t loadinbox;  // last answer to "LOAD IN BOX:"

inline constexpr int kFnameSize = 80;
extern char fname[kFnameSize];  // current file name, no extension

// Image buffer of the pop-up window and of the swap-file bands.
inline constexpr int kBitmapSize = 24478;
extern unsigned char* bitmap;

// The swap file, open for the whole run: a file of this run alone, named
// kSwapFileName + "." + eight random letters and digits when it is made
// and unlinked at once (see workspace/swap.h).
extern std::FILE* swpfle;
inline constexpr const char* kSwapFileName = "RDS_SWAP";

}  // namespace tessaro
