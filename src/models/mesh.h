// A model as the depth renderer needs it: triangles and nothing else (no
// normals, no materials), read in batches so that a big binary STL is
// never turned into a second copy of itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace models {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
using Triangle = std::array<Vec3, 3>;

// The model's up axis as its format's tools write it.
enum class UpAxis { kX, kY, kZ };

// Bounds of what any reader takes, checked before anything is allocated.
inline constexpr std::uint64_t kMaxTriangles = 50'000'000;
inline constexpr std::uint64_t kMaxModelFileBytes = 4ULL << 30;  // 4 GiB
// Nesting of a glTF file's JSON and of its node tree.
inline constexpr int kMaxNesting = 64;

class Mesh {
 public:
  virtual ~Mesh() = default;
  virtual std::size_t triangle_count() const = 0;
  // Copies triangles first .. first + count - 1 into `out`. Thread-safe.
  virtual void triangles(std::size_t first, std::size_t count, Triangle* out) const = 0;
  // Whether the triangles are read from a mapped file, which another
  // program may truncate under us (see base::FileBytes::guarded).
  virtual bool mapped() const { return false; }
  UpAxis up = UpAxis::kY;
};

// Vertices and three indices a triangle, all checked against the vertices.
class IndexedMesh final : public Mesh {
 public:
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;

  std::size_t triangle_count() const override { return indices.size() / 3; }
  void triangles(std::size_t first, std::size_t count, Triangle* out) const override {
    const std::uint32_t* i = indices.data() + first * 3;
    for (std::size_t t = 0; t < count; ++t, i += 3) out[t] = {vertices[i[0]], vertices[i[1]], vertices[i[2]]};
  }
};

}  // namespace models
