// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "stereo/random.h"
#include "stereo/stereo.h"
namespace tessaro {
std::int16_t invert = 0;
std::int16_t RDSType = 1;
std::uint32_t rds_state = 1;
int rds_rand() { return 0; }
int rds_random(int) { return 0; }
void Okay(int) {}
int GetRDStype() { return 0; }
void SuperColorPattern() {}
void putit(int, int, int) {}
void GetNewCol(std::int16_t&) {}
}  // namespace tessaro
