/*
 * Startup wiring: applies the mouse switch, installs the signal handlers, then picks the backend,
 * a script winning over a window.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_internal.h"
#include "host/mouse_driver.h"

namespace host {

void select_backend_from_environment(BackendFactory make_window_backend) {
  if (const char* m = std::getenv("TESSARO_MOUSE"); m && std::strcmp(m, "0") == 0) {
    set_mouse_present(false);
  }
  install_signal_handlers();
  // An empty value counts as unset.
  if (const char* script = std::getenv("TESSARO_SCRIPT"); script && *script) {
    install_backend(make_script_backend(script));
  } else if (make_window_backend) {
    install_backend(make_window_backend());
  }
}

}  // namespace host
