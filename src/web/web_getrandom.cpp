// This Emscripten's C library declares getrandom but does not define it;
// the browser's random source is reached through getentropy.
#include <errno.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstddef>

extern "C" ssize_t getrandom(void* buffer, std::size_t size, unsigned /*flags*/) {
  if (size > 256) size = 256;  // getentropy's limit; a short read is allowed
  if (getentropy(buffer, size) != 0) return -1;
  return static_cast<ssize_t>(size);
}
