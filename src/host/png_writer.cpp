#include "host/png_writer.h"

#include <memory>

#include "base/safe_write.h"
#include "formats/png_writer.h"
#include "geometry/geometry.h"

namespace host {

namespace {

// Screens are large flat areas: the level libpng used by default, which
// keeps the files about the size they always were.
constexpr int kScreenPngLevel = 6;

}  // namespace

base::Result<> write_palette_png(const std::string& path, const std::uint8_t* indices, int width, int height,
                                 const FrameColors& palette) {
  formats::PngLayout layout;
  layout.width = width;
  layout.height = height;
  for (const Rgb8& c : palette) layout.palette.push_back({c.r, c.g, c.b});
  formats::PngWriteOptions options;
  options.level = kScreenPngLevel;
  const auto bytes = formats::encode_png(layout, indices, width, options);
  if (!bytes) return bytes.error().context(path);
  // A place that takes no file: the screen shot says only why.
  const auto file = std::make_unique<base::SafeFile>();
  if (!base::safe_open(*file, path.c_str()))
    return base::Error(path + ": " + base::safe_open_problem_text(file->problem, file->error_number));
  base::safe_write(*file, bytes->data(), bytes->size());
  if (!base::safe_commit(*file)) return base::Error(base::writing_failed(path));
  return {};
}

base::Result<> write_screen_png(const std::string& path) {
  return write_palette_png(path, frame_pixels(), geometry::kScreenWidth, geometry::kScreenHeight,
                           frame_colors());
}

}  // namespace host
