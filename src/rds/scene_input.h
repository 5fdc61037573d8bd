// Inputs that are not depth-map pictures: 3D models, rendered into a
// depth map at the output size (a frame of a turn, perhaps), and float
// depth (OpenEXR, PFM), whose distances are laid onto the planes.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "formats/float_depth.h"
#include "models/mesh.h"
#include "rds/options.h"
#include "render/depth_render.h"

namespace rds {

// Whether the name says model (.stl, .obj, .ply, .gltf, .glb) or float
// depth (.exr, .pfm).
bool is_scene_name(const std::string& path);
// The same, or the file's first bytes say float depth.
bool is_scene(const std::string& path);

// The size a model is rendered at when no --size is given.
inline constexpr int kModelWidth = 1024, kModelHeight = 768;

class Scene {
 public:
  // Reads the model or the float depth; `load_seconds` is the time that took.
  static base::Result<Scene> open(const Options& opt, const std::string& path);
  // The depth map of frame `frame` of a turn (0 without one) at width x
  // height (0: kModelWidth x kModelHeight); float depth at its own size.
  base::Result<render::DepthImage> depth(int frame, int width, int height, int threads,
                                         render::RenderStats* stats = nullptr) const;
  double load_seconds = 0;

 private:
  const Options* opt_ = nullptr;
  std::shared_ptr<const models::Mesh> mesh_;
  std::shared_ptr<const formats::FloatDepth> float_depth_;
};

// A depth-map picture (PNG, Targa, Netpbm) read whole as 16-bit codes.
base::Result<render::DepthImage> read_depth_picture(const std::string& path, int threads);

}  // namespace rds
