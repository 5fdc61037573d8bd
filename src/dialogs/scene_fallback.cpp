/*
 * Turns a model or float depth file into 16-bit depth codes covering the whole drawing area, then
 * serves them as an in-memory grey Targa picture through a stdio stream. The file's name selects
 * the reader; its leading bytes are consulted only by is_scene_file, when the name settles
 * nothing. The codes pass row by row through TargaOfLevels, whose buffer backs the returned
 * stream. Emscripten builds get stubs that refuse every path.
 */
#include "dialogs/scene_fallback.h"

#ifndef __EMSCRIPTEN__

#include <algorithm>
#include <cctype>
#include <thread>
#include <vector>

#include "base/input_file.h"
#include "dialogs/targa_of_levels.h"
#include "formats/float_depth.h"
#include "geometry/geometry.h"
#include "models/model_reader.h"
#include "render/depth_render.h"

namespace tessaro {

namespace {

constexpr int kW = geometry::kAreaWidth, kH = geometry::kAreaHeight;

bool float_depth_name(const std::string& path) {
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  // The unsigned char cast matters: tolower is undefined for negative char values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".exr" || ext == ".pfm";
}

// The depth codes of the whole drawing area.
base::Result<std::vector<std::uint16_t>> area_depth(const std::string& path) {
  // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
  // for.
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  models::ModelFormat format{};
  if (models::model_format_of_name(path, format)) {
    auto mesh = models::read_model(path);
    if (!mesh) return mesh.error();
    render::View view;
    view.up = (*mesh)->up;
    auto d = render::render_depth(**mesh, view, kW, kH, 1, threads);
    if (!d) return d.error();
    return std::vector<std::uint16_t>(d->depth.get(), d->depth.get() + static_cast<std::size_t>(kW) * kH);
  }
  auto f = formats::read_float_depth_file(path);
  if (!f) return f.error();
  std::vector<std::uint16_t> codes(f->values.size());
  BASE_TRY(formats::depth_codes(*f, {}, {}, codes.data()));
  // Fitted into the area and centred, its proportions kept; the rest is
  // the far plane.
  const double scale = std::min(static_cast<double>(kW) / f->width, static_cast<double>(kH) / f->height);
  // In an area of 600 by 400, a 300 by 100 picture would get scale 2, w 600, h 200 and y0 100. The
  // floor of 1 keeps a very thin picture from vanishing.
  const int w = std::max(1, static_cast<int>(f->width * scale)),
            h = std::max(1, static_cast<int>(f->height * scale));
  const int x0 = (kW - w) / 2, y0 = (kH - h) / 2;
  std::vector<std::uint16_t> area(static_cast<std::size_t>(kW) * kH, 0);
  // Nearest sample, rounded down: with 100 source rows and h 200, y 199 reads row 99, so the index
  // stays in range. The long long products avoid int overflow.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      area[static_cast<std::size_t>(y0 + y) * kW + x0 + x] =
          codes[static_cast<std::size_t>(static_cast<long long>(y) * f->height / h) * f->width +
                static_cast<std::size_t>(static_cast<long long>(x) * f->width / w)];
  return area;
}

}  // namespace

bool is_scene_file(const std::string& path) {
  models::ModelFormat format{};
  if (models::model_format_of_name(path, format) || float_depth_name(path)) return true;
  std::uint8_t head[4] = {};
  const auto n = base::read_input_head(path, head, sizeof head);
  return n && formats::looks_like_float_depth(head, *n);
}

std::FILE* open_scene_as_targa(const std::string& path, std::string& error) {
  auto depth = area_depth(path);
  if (!depth) {
    error = depth.error().message();
    return nullptr;
  }
  // The picture stays here until the next scene is loaded; the load has
  // closed the stream over it by then.
  static TargaOfLevels targa;
  formats::PictureShape shape;
  shape.width = kW, shape.height = kH, shape.channels = 1, shape.max_value = 65535, shape.top_down = true;
  // Must precede the rows, since it allocates the buffer they are written into.
  if (const auto begun = targa.begin(shape); !begun) {
    error = begun.error().message();
    return nullptr;
  }
  for (int y = 0; y < kH; ++y) targa.row(y, depth->data() + static_cast<std::size_t>(y) * kW);
  // fmemopen works on the vector's own memory, so the caller must close this stream before another
  // call refills it.
  return fmemopen(targa.file.data(), targa.file.size(), "rb");
}

}  // namespace tessaro

#else

namespace tessaro {

// The page has no renderer of its own yet: models and depth passes are
// not taken there.
bool is_scene_file(const std::string&) {
  return false;
}

std::FILE* open_scene_as_targa(const std::string&, std::string& error) {
  error = "not on this page";
  return nullptr;
}

}  // namespace tessaro

#endif
