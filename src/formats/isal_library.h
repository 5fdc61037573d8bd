// ISA-L, loaded the first time a PNG needs it: most runs of tessaro-rds
// (the classic stereogram, Targa depth maps) read none, and loading a
// shared library is a good part of such a run's time. Absent, the PNG
// fast path steps aside and libpng reads the file.
#pragma once

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

namespace formats {

struct IsalLibrary {
  decltype(&isal_inflate_init) inflate_init = nullptr;
  decltype(&isal_inflate) inflate = nullptr;
  decltype(&crc32_gzip_refl) crc32 = nullptr;
  decltype(&isal_adler32) adler32 = nullptr;
  bool loaded() const { return inflate_init && inflate && crc32 && adler32; }
};

// The library, loaded on the first call (thread-safe); loaded() is false
// when it cannot be found.
const IsalLibrary& isal_library();

}  // namespace formats
