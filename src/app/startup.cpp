// The life of the program: acquire the buffer, the swap file and the
// graphics mode, draw the workspace, show the title, run the loop, and
// release everything in a fixed order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "base/safe_write.h"
#include "draw/primitives.h"
#include "host/host.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/tools.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/palette.h"
#include "workspace/swap.h"
#include "workspace/window.h"

namespace tessaro {

namespace {

// The normal end; also what the host runs when the window is closed or the
// program is told to stop.
void normal_end() {
  static bool ended = false;
  if (ended) return;
  ended = true;
  std::free(bitmap);
  bitmap = nullptr;
  closeswapfile();
  base::safe_remove_pending_temporary();  // a save the end interrupted
  closegraph();
  exittxt();
  std::fflush(stdout);
}

// An abnormal end (a script that ran out): leave no file behind.
void cleanup() {
  closeswapfile();
  base::safe_remove_pending_temporary();
}

}  // namespace

int tessaro_main(int argc, char** argv) {
  // Driver and fonts are built in; nothing is ever loaded from disk.
  registerbgidriver(VGA_driver);
  for (int n = 1; n <= 10; ++n) registerfarbgifont(builtin_font(n));

  if (readcmdline(argc, argv)) {
    printusage();
    return 1;
  }

  bitmap = static_cast<unsigned char*>(std::calloc(bitmapsize(), 1));
  if (bitmap == nullptr) {
    std::printf("Not enough memory!\n");
    return 1;
  }

  swpfle = openswapfile();
  if (swpfle == nullptr) {
    std::printf("Can't open SWAP-file!\n");
    return 1;
  }
  host::set_shutdown(normal_end, cleanup);

  setupgraph();
  blackpalette();
  setupicons();
  resetstatus();

  inittoolsettings();

  std::string directory;
  setstartname(host::current_dos_directory(directory) ? directory.c_str() : nullptr);

  setcolors(15, 7);
  setpaintingtool(9);
  SetupMouse(31);
  clr(7, 1);

  title();
  std::memcpy(buprgbpal, rgbpal, sizeof buprgbpal);

  mainloop();

  normal_end();
  return 0;
}

}  // namespace tessaro
