// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include "host/sdl_backend.h"
namespace host {
Backend* make_sdl_backend() {
  return nullptr;
}
}  // namespace host
