#include "dialogs/png_fallback.h"

#include "base/input_file.h"
#include "dialogs/targa_of_levels.h"
#include "formats/png_reader.h"
#include "host/host.h"
#include "workspace/globals.h"

namespace tessaro {

std::string pnghostpath() {
  return host::map_dos_path((std::string(fname) + ".PNG").c_str());
}

std::FILE* open_png_as_targa(const std::string& path) {
  const auto png = base::open_input_file(path);  // never waits on a FIFO
  if (!png) return nullptr;
  // The picture stays here until the next PNG is loaded; LOAD IMAGE has
  // closed the stream over it by then.
  static TargaOfLevels targa;
  // The file's size bounds what an interlaced file, held whole, can claim.
  if (!formats::read_png_picture(png->get(), targa, static_cast<long long>(png->size))) return nullptr;
  return fmemopen(targa.file.data(), targa.file.size(), "rb");
}

}  // namespace tessaro
