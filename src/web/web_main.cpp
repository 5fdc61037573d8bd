// The program on a web page: the browser backend instead of the window.
#include <emscripten.h>
#include <sys/stat.h>

#include "app/app.h"
#include "host/host.h"
#include "web/web_backend.h"

// The page learns that the program has ended (its main returns through
// Asyncify, which does not end the runtime by itself).
EM_JS(void, web_program_ended, (int status), {
  if (Module.onProgramEnd) Module.onProgramEnd(status);
});

int main(int argc, char** argv) {
  // Emscripten starts with a umask that takes every permission away, so
  // the files the program saves could not be read back; give it the usual.
  umask(022);
  host::install_backend(host::make_web_backend());
  int status = tessaro::tessaro_main(argc, argv);
  web_program_ended(status);
  return status;
}
