// The program on a web page: the browser backend instead of the window.
#include <emscripten.h>
#include <sys/stat.h>

#include "app/app.h"
#include "app/live.h"
#include "formats/picture_limits.h"
#include "host/host.h"
#include "web/web_backend.h"

// The page learns that the program has ended (its main returns through
// Asyncify, which does not end the runtime by itself).
EM_JS(void, web_program_ended, (int status), {
  if (Module.onProgramEnd) Module.onProgramEnd(status);
});

// The page refuses the pictures the native readers refuse, by the same
// limit.
extern "C" EMSCRIPTEN_KEEPALIVE double tessaro_web_max_picture_pixels() {
  return static_cast<double>(formats::kMaxPicturePixels);
}

int main(int argc, char** argv) {
  // Emscripten starts with a umask that takes every permission away, so
  // the files the program saves could not be read back; give it the usual.
  umask(022);
  host::install_backend(host::make_web_backend());
  // The page shows the live view beside the screen from the start (where
  // it is wide enough); F2 closes and opens it as in the window.
  tessaro::toggle_live_view();
  int status = tessaro::tessaro_main(argc, argv);
  web_program_ended(status);
  return status;
}
