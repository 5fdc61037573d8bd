// The maker's tessaro-rds has no libpng: its PNG depth maps and pattern
// pictures are not read yet, and say so.
#include "formats/png_reader.h"

namespace formats {

namespace {
constexpr const char* kNotYet = "PNG files are not read by the page's maker yet: use Targa, PGM or PAM";
}  // namespace

base::Result<> read_png_levels(std::FILE*, std::int8_t*, int, int) {
  return base::Error(kNotYet);
}

base::Result<> read_png_picture(std::FILE*, PictureSink&, long long) {
  return base::Error(kNotYet);
}

}  // namespace formats
