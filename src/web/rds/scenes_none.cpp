// The maker's tessaro-rds reads no 3D models (its C++ library lacks the
// number parsing their text formats need); they say so.
#include "models/readers.h"
#include "render/depth_render.h"

namespace models {

namespace {
MeshResult not_here() {
  return base::Error("3D models are not read by the page's maker: use the tessaro-rds command");
}
}  // namespace

MeshResult read_stl(const std::uint8_t*, std::size_t, std::shared_ptr<const void>, bool) {
  return not_here();
}
bool stl_is_binary(const std::uint8_t*, std::size_t) {
  return false;
}
MeshResult read_ply(const std::uint8_t*, std::size_t) {
  return not_here();
}
MeshResult read_obj(const std::uint8_t*, std::size_t) {
  return not_here();
}
MeshResult read_gltf(const std::uint8_t*, std::size_t, bool, const std::string&) {
  return not_here();
}

}  // namespace models

namespace render {

base::Result<DepthImage> render_depth(const models::Mesh&, const View&, int, int, int, int, RenderStats*) {
  return base::Error("3D models are not rendered by the page's maker: use the tessaro-rds command");
}

}  // namespace render
