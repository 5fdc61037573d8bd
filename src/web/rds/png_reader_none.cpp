// The maker's tessaro-rds has no libpng: its PNG depth maps and pattern
// pictures are not read yet, and say so.
#include "formats/png_reader.h"

namespace formats {

namespace {
constexpr const char* kNotYet = "PNG files are not read by the page's maker yet: use Targa, PGM or PAM";
}  // namespace

bool read_png_levels(const std::string&, std::int8_t*, int, int, std::string& error) {
  error = kNotYet;
  return false;
}

bool read_png_levels(std::FILE*, std::int8_t*, int, int, std::string& error) {
  error = kNotYet;
  return false;
}

bool read_png_picture(std::FILE*, PictureSink&, std::string& error, long long) {
  error = kNotYet;
  return false;
}

}  // namespace formats
