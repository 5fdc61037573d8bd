#include "base/shared_library.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <sys/auxv.h>
#endif

// A static tessaro-rds links static_program/shared_library.cpp instead,
// which loads nothing: glibc warns at link time of every static program
// that calls dlopen.

namespace base {

bool can_load_libraries() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // The kernel tells a program where its interpreter, the dynamic loader,
  // was put; a static program has none.
  return getauxval(AT_BASE) != 0;
#else
  return false;
#endif
}

void* load_library(std::initializer_list<const char*> names, std::string* why) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (!can_load_libraries()) return nullptr;
  for (const char* name : names) {
    if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    if (why) {
      const char* e = dlerror();
      *why = e ? e : name;
    }
  }
#else
  (void)names;
  (void)why;
#endif
  return nullptr;
}

void* library_symbol(void* library, const char* name) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  return library ? dlsym(library, name) : nullptr;
#else
  (void)library;
  (void)name;
  return nullptr;
#endif
}

}  // namespace base
