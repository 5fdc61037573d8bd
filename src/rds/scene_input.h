// Inputs that are not depth-map pictures: 3D models, rendered into a
// depth map at the output size (a frame of a turn, perhaps).
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "models/mesh.h"
#include "rds/options.h"
#include "render/depth_render.h"

namespace rds {

// Whether the name says model (.stl, .obj, .ply, .gltf, .glb).
bool is_scene_name(const std::string& path);

// The size a model is rendered at when no --size is given.
inline constexpr int kModelWidth = 1024, kModelHeight = 768;

class Scene {
 public:
  // Reads the model; `load_seconds` is the time that took.
  static base::Result<Scene> open(const Options& opt, const std::string& path);
  // The depth map of frame `frame` of a turn (0 without one) at width x
  // height (0: kModelWidth x kModelHeight).
  base::Result<render::DepthImage> depth(int frame, int width, int height, int threads,
                                         render::RenderStats* stats = nullptr) const;
  double load_seconds = 0;

 private:
  const Options* opt_ = nullptr;
  std::shared_ptr<const models::Mesh> mesh_;
};

// A depth-map picture (PNG, Targa, Netpbm) read whole as 16-bit codes.
base::Result<render::DepthImage> read_depth_picture(const std::string& path, int threads);

}  // namespace rds
