// The browser build has no libpng: the page turns a PNG the user opens into
// a Targa file of the same name before the program sees it, so LOAD IMAGE
// finds the Targa file first. A PNG the program meets on its own (NAME.PNG
// with no NAME.TGA) is reported as unreadable.
#include "formats/png_reader.h"

namespace tessaro {

bool read_png_levels(const std::string&, std::int8_t*, int, int, std::string& error) {
  error = "PNG files are read by the page: open the file there";
  return false;
}

}  // namespace tessaro
