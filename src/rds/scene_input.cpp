/*
 * Tells models and float depth from ordinary pictures and turns them into 16-bit depth maps.
 * Scene::open fills one of two members, the mesh when the name is a model's and the float depth
 * otherwise, and depth() branches on which one is set, so a Scene has to come from open() first.
 * It keeps a pointer to the Options, which must outlive it. Ordinary depth pictures bypass Scene:
 * read_depth_picture gathers their rows through DepthSink.
 */
#include "rds/scene_input.h"

#include <cctype>
#include <chrono>
#include <cstdio>

#include "base/input_file.h"
#include "formats/picture_reader.h"
#include "models/model_reader.h"
#include "rds/picture_input.h"

namespace rds {

bool is_scene_name(const std::string& path) {
  models::ModelFormat f{};
  if (models::model_format_of_name(path, f)) return true;
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  // The cast matters: tolower is undefined for a negative char. PASS.EXR thus matches like
  // pass.exr.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".exr" || ext == ".pfm";
}

bool is_scene(const std::string& path) {
  if (is_scene_name(path)) return true;
  std::uint8_t head[4] = {};
  // A file whose head cannot be read counts as no scene.
  const auto n = base::read_input_head(path, head, sizeof head);
  return n && formats::looks_like_float_depth(head, *n);
}

base::Result<Scene> Scene::open(const Options& opt, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  Scene s;
  s.opt_ = &opt;
  models::ModelFormat format{};
  if (models::model_format_of_name(path, format)) {
    auto mesh = models::read_model(path);
    if (!mesh) return mesh.error();
    s.mesh_ = std::move(*mesh);
  } else {
    // Whatever is not named as a model is taken for float depth, so a turn is refused here, before
    // the file is read.
    if (opt.scene.turntable > 0) return base::Error("--turntable turns a model, not a depth picture");
    auto depth = formats::read_float_depth_file(path);
    if (!depth) return depth.error();
    s.float_depth_ = std::make_shared<const formats::FloatDepth>(std::move(*depth));
  }
  s.load_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return s;
}

base::Result<render::DepthImage> Scene::depth(int frame, int width, int height, int threads,
                                              render::RenderStats* stats) const {
  const SceneOptions& o = opt_->scene;
  if (float_depth_) {
    render::DepthImage d;
    d.width = float_depth_->width, d.height = float_depth_->height;
    d.depth = base::make_huge_array<std::uint16_t>(float_depth_->values.size());
    // Both are set or both stay empty, as the range was given or not.
    std::optional<double> near, far;
    if (o.range_given) near = o.near, far = o.far;
    BASE_TRY(formats::depth_codes(*float_depth_, near, far, d.depth.get()));
    return d;
  }
  render::View v;
  // Frame 9 of a 36-frame turn adds 90 degrees; the last, frame 35, adds 350, so a loop does not
  // show the start twice.
  v.azimuth = o.azimuth + (o.turntable > 0 ? 360.0 * frame / o.turntable : 0);
  v.elevation = o.elevation;
  v.roll = o.roll;
  v.fov = o.fov;
  v.up = o.up == 'x'   ? models::UpAxis::kX
         : o.up == 'y' ? models::UpAxis::kY
         : o.up == 'z' ? models::UpAxis::kZ
                       : mesh_->up;
  v.margin = o.margin;
  v.whole_turn = o.turntable > 0;
  if (o.range_given) v.near = o.near, v.far = o.far;
  // Each side falls back by itself: 800 x 0 renders at 800 x 768.
  return render::render_depth(*mesh_, v, width ? width : kModelWidth, height ? height : kModelHeight,
                              opt_->picture.oversample, threads, stats);
}

namespace {

class DepthSink : public formats::PictureSink {
 public:
  base::Result<> begin(const formats::PictureShape& s) override {
    // The size is checked before the allocation that depends on it.
    BASE_TRY(picture_size_allowed(s));
    shape_ = s;
    image.width = s.width, image.height = s.height;
    image.depth = base::make_huge_array<std::uint16_t>(static_cast<std::size_t>(s.width) * s.height);
    return {};
  }
  void row(int y, const std::uint16_t* v) override {
    to_depth_codes(shape_, v, image.depth.get() + static_cast<std::size_t>(y) * shape_.width);
  }
  render::DepthImage image;

 private:
  formats::PictureShape shape_;
};

}  // namespace

base::Result<render::DepthImage> read_depth_picture(const std::string& path, int threads) {
  DepthSink sink;
  BASE_TRY(formats::read_picture(path, sink, threads));
  return std::move(sink.image);
}

}  // namespace rds
