// The start value of the file name: NONAME in the current directory.
#include <cstring>

#include "app/app.h"
#include "workspace/globals.h"

namespace tessaro {

void setstartname(const char* directory) {
  static const char kName[] = "NONAME";
  std::memset(fname, 0, sizeof fname);
  const std::size_t dirlen = directory ? std::strlen(directory) : 0;
  // Backslash, directory, backslash, name and the terminator must fit; a
  // deeper directory is reached by the bare name, which the host resolves
  // in the current directory.
  if (1 + dirlen + 1 + sizeof kName > sizeof fname) {
    std::memcpy(fname, kName, sizeof kName);
    return;
  }
  fname[0] = '\\';
  if (dirlen) std::memcpy(fname + 1, directory, dirlen);
  fname[1 + dirlen] = '\\';
  if (fname[1] == '\\') fname[1] = 0;  // the root directory
  std::strcat(fname, kName);
}

}  // namespace tessaro
