// The loading of shared libraries in a statically linked tessaro-rds: none
// (a library would bring a second C library with it). Linked into that
// program alone, before the base library, so that the library's own
// shared_library.cpp, whose dlopen makes glibc warn at link time, is never
// taken from the archive.
#include "base/shared_library.h"

namespace base {

bool can_load_libraries() {
  return false;
}

void* load_library(std::initializer_list<const char*>, std::string* why) {
  if (why) *why = "a statically linked program loads no libraries";
  return nullptr;
}

void* library_symbol(void*, const char*) {
  return nullptr;
}

}  // namespace base
