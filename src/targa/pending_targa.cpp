// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "targa/depthfile.h"
#include "targa/fileio.h"
#include "targa/targa.h"
namespace tessaro {
void encode_tga_header(const TgaHeader&, std::uint8_t*) {}
TgaHeader decode_tga_header(const std::uint8_t*) { return {}; }
int enterfname() { return 1; }
int iostat(const char*) { return 0; }
int Chk(std::FILE*, const char*) { return 1; }
int instr(const char*, char) { return -1; }
void loadimage() {}
int Save() { return 1; }
}  // namespace tessaro
