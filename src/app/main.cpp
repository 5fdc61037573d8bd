/*
 * Selects the host backend before handing control to the program.
 */
#include "app/app.h"
#include "host/host.h"
#include "host/sdl_backend.h"

int main(int argc, char** argv) {
  host::select_backend_from_environment(host::make_sdl_backend);
  return tessaro::tessaro_main(argc, argv);
}
