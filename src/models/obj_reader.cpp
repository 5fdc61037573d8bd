// Wavefront OBJ: "v x y z" vertices and "f a b c ..." faces (indices from
// 1, or negative ones counting back from the last vertex, each perhaps
// with "/texture/normal"). Everything else (normals, texture coordinates,
// groups, materials) is skipped; no other file is opened.
#include <string>

#include "models/readers.h"
#include "models/text_scan.h"

namespace models {

namespace {

base::Error damaged(std::size_t line, const std::string& what) {
  return base::Error("damaged OBJ file: line " + std::to_string(line) + ": " + what);
}

}  // namespace

MeshResult read_obj(const std::uint8_t* data, std::size_t size) {
  TextScan in(data, size);
  auto mesh = std::make_unique<IndexedMesh>();
  mesh->up = UpAxis::kY;
  std::vector<std::uint32_t> corners;
  for (std::size_t number = 1; !in.done(); ++number) {
    const std::string_view line = in.line();
    Words w(line);
    const std::string_view key = w.next();
    if (key == "v") {
      Vec3 v;
      if (!parse_float(w.next(), v.x) || !parse_float(w.next(), v.y) || !parse_float(w.next(), v.z))
        return damaged(number, "a vertex without three numbers");
      if (mesh->vertices.size() >= 0xFFFFFFFFu) return damaged(number, "too many vertices");
      mesh->vertices.push_back(v);
    } else if (key == "f") {
      corners.clear();
      for (std::string_view c = w.next(); !c.empty(); c = w.next()) {
        long long i = 0;
        const std::string_view index = c.substr(0, c.find('/'));
        const auto count = static_cast<long long>(mesh->vertices.size());
        if (!parse_int(index, i) || i == 0 || i > count || i < -count)
          return damaged(number,
                         "a face names vertex '" + std::string(index) + "' of " + std::to_string(count));
        corners.push_back(static_cast<std::uint32_t>(i > 0 ? i - 1 : count + i));
      }
      if (corners.size() < 3) return damaged(number, "a face with fewer than three corners");
      for (std::size_t k = 2; k < corners.size(); ++k) {
        if (mesh->indices.size() / 3 >= kMaxTriangles)
          return too_many_triangles(mesh->indices.size() / 3 + 1);
        mesh->indices.insert(mesh->indices.end(), {corners[0], corners[k - 1], corners[k]});
      }
    }
  }
  return std::unique_ptr<Mesh>(std::move(mesh));
}

}  // namespace models
