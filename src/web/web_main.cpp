// The program on a web page: the browser backend instead of the window.
#include "app/app.h"
#include "host/host.h"
#include "web/web_backend.h"

int main(int argc, char** argv) {
  host::install_backend(host::make_web_backend());
  return tessaro::tessaro_main(argc, argv);
}
