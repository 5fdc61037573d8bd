/*
 * Looks up four ISA-L functions in the shared library at run time and keeps their addresses in one
 * table for the whole process. Without the library the pointers stay null, which loaded() reports.
 */
#ifdef TESSARO_HAVE_ISAL

#include "formats/isal_library.h"

#include "base/shared_library.h"

namespace formats {

namespace {

IsalLibrary load() {
  IsalLibrary l;
  void* library = base::load_library({"libisal.so.2", "libisal.so"});
  if (!library) return l;
  l.inflate_init = base::library_function<decltype(l.inflate_init)>(library, "isal_inflate_init");
  l.inflate = base::library_function<decltype(l.inflate)>(library, "isal_inflate");
  l.crc32 = base::library_function<decltype(l.crc32)>(library, "crc32_gzip_refl");
  l.adler32 = base::library_function<decltype(l.adler32)>(library, "isal_adler32");
  return l;
}

}  // namespace

const IsalLibrary& isal_library() {
  // A failed load is kept too, so later calls do not search again.
  static const IsalLibrary library = load();
  return library;
}

}  // namespace formats

#endif
