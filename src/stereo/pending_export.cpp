// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "stereo/stereo.h"
namespace tessaro {
void SaveRDS(int) {}
void RecalcCols() {}
void CalcCols(std::int16_t (*)[3], int) {}
}  // namespace tessaro
