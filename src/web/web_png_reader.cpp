// The browser build has no libpng: the page turns a PNG the user opens into
// a Targa file of the same name before the program sees it, so LOAD IMAGE
// finds the Targa file first. A PNG the program meets on its own (NAME.PNG
// with no NAME.TGA) is reported as unreadable.
#include "formats/png_reader.h"

namespace formats {

namespace {
constexpr const char* kReadByThePage = "PNG files are read by the page: open the file there";
}  // namespace

base::Result<> read_png_levels(std::FILE*, std::int8_t*, int, int) {
  return base::Error(kReadByThePage);
}

base::Result<> read_png_picture(std::FILE*, PictureSink&, long long) {
  return base::Error(kReadByThePage);
}

}  // namespace formats
