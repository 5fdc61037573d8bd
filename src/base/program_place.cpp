/*
 * Reads the /proc/self/exe link and keeps everything through its last slash: /usr/bin/x gives
 * /usr/bin/.
 */
#include "base/program_place.h"

#include <unistd.h>

#include <climits>

namespace base {

std::string program_directory() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  const std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

}  // namespace base
