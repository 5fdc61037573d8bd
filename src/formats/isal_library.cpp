#ifdef TESSARO_HAVE_ISAL

#include "formats/isal_library.h"

#include <dlfcn.h>

#include <initializer_list>

#include "base/program_place.h"

namespace formats {

namespace {

template <class F>
F symbol(void* library, const char* name) {
  // POSIX guarantees a function pointer survives the trip through void*.
  return reinterpret_cast<F>(dlsym(library, name));
}

IsalLibrary load() {
  IsalLibrary l;
  void* library = nullptr;
  if (!base::can_load_libraries()) return l;  // a static program: loading would bring a second C library
  for (const char* name : {"libisal.so.2", "libisal.so"})
    if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
  if (!library) return l;  // kept loaded for the rest of the run
  l.inflate_init = symbol<decltype(l.inflate_init)>(library, "isal_inflate_init");
  l.inflate = symbol<decltype(l.inflate)>(library, "isal_inflate");
  l.crc32 = symbol<decltype(l.crc32)>(library, "crc32_gzip_refl");
  l.adler32 = symbol<decltype(l.adler32)>(library, "isal_adler32");
  return l;
}

}  // namespace

const IsalLibrary& isal_library() {
  static const IsalLibrary library = load();
  return library;
}

}  // namespace formats

#endif
