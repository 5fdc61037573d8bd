#include "base/program_place.h"

#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/auxv.h>
#endif

#include <climits>

namespace base {

std::string program_directory() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  const std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

bool can_load_libraries() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // The kernel tells a program where its interpreter, the dynamic loader,
  // was put; a static program has none.
  return getauxval(AT_BASE) != 0;
#else
  return false;
#endif
}

}  // namespace base
