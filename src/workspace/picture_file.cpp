#include "workspace/picture_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "host/window_requests.h"
#include "screen/framebuffer.h"

namespace tessaro {

namespace {

using geometry::kAreaHeight, geometry::kAreaLeft, geometry::kAreaTop, geometry::kAreaWidth,
    geometry::kScreenWidth;

struct PictureFile {
  std::string name;
  // The drawing area as the file left it (palette indices); taken at the
  // first pass after a load or save, when every window over it is closed.
  std::vector<std::uint8_t> saved = std::vector<std::uint8_t>(kAreaWidth * kAreaHeight);
  bool take = true;
  bool changed = false;
  std::uint64_t checked = 0;  // the screen's generation at the last comparison
};

PictureFile& state() {
  static PictureFile p;
  return p;
}

const std::uint8_t* area_row(int y) {
  return screen::pixels() + static_cast<std::size_t>(kAreaTop + y) * kScreenWidth + kAreaLeft;
}

}  // namespace

void picturefile(const char* name, bool matches) {
  PictureFile& p = state();
  // Only the name: a DOS name may carry its directory.
  const char* base = name;
  for (const char* c = name; *c; ++c)
    if (*c == '\\' || *c == '/') base = c + 1;
  p.name = base;
  if (matches) p.take = true;
  p.checked = ~std::uint64_t{0};  // compare anew
}

void showpicturetitle() {
  PictureFile& p = state();
  const std::uint64_t generation = screen::generation();
  if (p.take) {
    for (int y = 0; y < kAreaHeight; ++y) std::copy_n(area_row(y), kAreaWidth, &p.saved[y * kAreaWidth]);
    p.take = false;
    p.changed = false;
  } else if (generation != p.checked) {
    p.changed = false;
    for (int y = 0; y < kAreaHeight && !p.changed; ++y)
      p.changed = std::memcmp(area_row(y), &p.saved[y * kAreaWidth], kAreaWidth) != 0;
  }
  p.checked = generation;
  std::string title = "Tessaro";
  if (!p.name.empty()) title += " - " + p.name;
  if (p.changed) title += host::kUnsavedMark;
  host::set_window_title(title);
}

}  // namespace tessaro
