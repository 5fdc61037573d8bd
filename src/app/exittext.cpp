// The text printed on the console once the graphics mode is closed.
#include <cstdio>

#include "app/app.h"
#include "workspace/layout.h"

namespace tessaro {

void exittxt() {
  std::printf("%s %s - %s %s\n\n", titletext, ver, credit_line, credit_name);
  std::printf("Thank you for painting in depth. See you soon!\n");
}

}  // namespace tessaro
