// The one pop-up window: it saves the pixels it covers into `bitmap` and
// puts them back when it closes, since what it covers is the picture.
#include "workspace/window.h"

#include <algorithm>

#include "draw/primitives.h"
#include "draw/widgets.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "workspace/globals.h"

namespace tessaro {

unsigned bitmapsize() {
  // The window and the swap-file bands share the buffer; it must hold the
  // largest of their blocks in the device's format.
  unsigned size = kBitmapSize;
  size = std::max(size, imagesize(170, 160, 470, 320));
  size = std::max(size, imagesize(66, 2, 637, 82));
  size = std::max(size, imagesize(66, 407, 637, 466));
  return size;
}

void openwindow(const char* title) {
  Mhide();
  getimage(170, 160, 470, 320, bitmap);
  field3d(170, 160, 470, 320, 4, 0, 3, 1);
  fillfield3d(170, 160, 470, 320, 4, 2);
  Icon(176, 166, 464, 180, 2, 1, 2, 15, 3, 1, title);
  field3d(176, 182, 464, 314, 2, 1, 3, 1);
  Mshow();
}

void closewindow() {
  Mhide();
  putimage(170, 160, bitmap, COPY_PUT);
  Mshow();
}

}  // namespace tessaro
