// The work file, and the drawing area's backup in it during a stereogram
// run: six bands of 572 columns from offset 0, each an image block of the
// device.
#include "workspace/swap.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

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

// The name of the work file while it still has one (unlinking failed).
std::string g_swap_name;

unsigned long long random_bits() {
  unsigned long long bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    static unsigned long long counter = 0;
    bits = static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull ^
           static_cast<unsigned long long>(std::time(nullptr)) ^ (++counter << 40) ^
           reinterpret_cast<unsigned long long>(&counter);
  }
  return bits;
}

}  // namespace

std::FILE* openswapfile() {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = kSwapFileName;
    name += '.';
    unsigned long long bits = random_bits();
    for (int i = 0; i < 8; ++i, bits /= 36) name += kDigits[bits % 36];
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // someone else's name (or a planted link): another one
      return nullptr;
    }
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
      close(fd);
      unlink(name.c_str());
      return nullptr;
    }
    // Without a name nobody can reach it; where the file system cannot
    // unlink an open file, the name goes at the end of the run instead.
    if (unlink(name.c_str()) != 0) g_swap_name = name;
    return f;
  }
  return nullptr;
}

void closeswapfile() {
  if (swpfle == nullptr) return;
  std::fclose(swpfle);
  swpfle = nullptr;
  if (!g_swap_name.empty()) unlink(g_swap_name.c_str());
  g_swap_name.clear();
}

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
