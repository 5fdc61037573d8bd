#include "dialogs/png_fallback.h"

#include <sys/stat.h>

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
  std::FILE* png = nullptr;  // never waits on a FIFO
  if (base::open_input_file(path.c_str(), png) != base::InputOpen::kOk) return nullptr;
  // The picture stays here until the next PNG is loaded; LOAD IMAGE has
  // closed the stream over it by then.
  static TargaOfLevels targa;
  std::string error;
  // The file's size bounds what an interlaced file, held whole, can claim.
  struct stat st {};
  const long long size = fstat(fileno(png), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  const bool read = formats::read_png_picture(png, targa, error, size);
  std::fclose(png);
  if (!read) return nullptr;
  return fmemopen(targa.file.data(), targa.file.size(), "rb");
}

}  // namespace tessaro
