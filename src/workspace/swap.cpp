// The drawing area's backup in the swap file during a stereogram run: six
// bands of 572 columns from offset 0, each an image block of the device.
#include "workspace/swap.h"

#include <cstdio>
#include <cstring>

#include "draw/primitives.h"
#include "geometry/geometry.h"
#include "screen/graphics.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

namespace tessaro {

namespace {

struct Band {
  int first, last;
  std::size_t bytes;
};
constexpr Band kBands[6] = {
    {2, 82, 23340},    {83, 163, 23340},  {164, 244, 23340},
    {245, 325, 23340}, {326, 406, 23340}, {407, 466, 17580},
};
constexpr int kLeft = geometry::kAreaLeft;
constexpr int kRight = geometry::kAreaRight;

}  // namespace

int BackupScreen() {
  showstatus("Backing up image, please wait...");
  if (swpfle == nullptr || bitmap == nullptr) return 1;
  std::clearerr(swpfle);
  bool complete = std::fseek(swpfle, 0, SEEK_SET) == 0;
  for (const Band& b : kBands) {
    if (!complete) break;
    // A block that does not fit its record could not be read back whole.
    if (imagesize(kLeft, b.first, kRight, b.last) > b.bytes) {
      complete = false;
      break;
    }
    getimage(kLeft, b.first, kRight, b.last, bitmap);
    complete = std::fwrite(bitmap, 1, b.bytes, swpfle) == b.bytes;
  }
  if (complete) complete = std::fflush(swpfle) == 0;
  return complete ? 0 : 1;
}

void RestoreScreen() {
  fillbox(0, 0, 639, 479, 0);
  setupicons();
  resetstatus();
  showstatus("Restoring image, please wait...");
  if (swpfle != nullptr && bitmap != nullptr && std::fseek(swpfle, 0, SEEK_SET) == 0) {
    for (const Band& b : kBands) {
      // A short record is not put back: its block would be incomplete.
      if (std::fread(bitmap, 1, b.bytes, swpfle) != b.bytes) break;
      putimage(kLeft, b.first, bitmap, COPY_PUT);
    }
  }
  grabimage = 1;
  std::memcpy(rgbpal, buprgbpal, sizeof rgbpal);
  resetstatus();
}

}  // namespace tessaro
