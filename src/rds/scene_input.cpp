#include "rds/scene_input.h"

#include <chrono>

#include "formats/picture_reader.h"
#include "models/model_reader.h"
#include "rds/picture_input.h"

namespace rds {

bool is_scene_name(const std::string& path) {
  models::ModelFormat f{};
  return models::model_format_of_name(path, f);
}

base::Result<Scene> Scene::open(const Options& opt, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  auto mesh = models::read_model(path);
  if (!mesh) return mesh.error();
  Scene s;
  s.opt_ = &opt;
  s.mesh_ = std::move(*mesh);
  s.load_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return s;
}

base::Result<render::DepthImage> Scene::depth(int frame, int width, int height, int threads,
                                              render::RenderStats* stats) const {
  const SceneOptions& o = opt_->scene;
  render::View v;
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
  return render::render_depth(*mesh_, v, width ? width : kModelWidth, height ? height : kModelHeight,
                              opt_->picture.oversample, threads, stats);
}

namespace {

class DepthSink : public formats::PictureSink {
 public:
  bool begin(const formats::PictureShape& s, std::string& error) override {
    if (!picture_size_allowed(s, error)) return false;
    shape_ = s;
    image.width = s.width, image.height = s.height;
    image.depth = base::make_huge_array<std::uint16_t>(static_cast<std::size_t>(s.width) * s.height);
    return true;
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
  std::string error;
  if (!formats::read_picture(path, sink, error, threads)) return base::Error(error);
  return std::move(sink.image);
}

}  // namespace rds
