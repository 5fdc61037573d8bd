// STL: binary (an 80-byte header, a triangle count, 50 bytes a triangle)
// or ASCII ("solid ... facet ... vertex x y z ... endsolid").
#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "models/readers.h"
#include "models/text_scan.h"

namespace models {

namespace {

static_assert(std::endian::native == std::endian::little, "binary STL is read in place");
// triangles() copies records straight into Triangle objects, so the layout must have no padding.
static_assert(sizeof(Triangle) == 36, "a triangle is the nine floats of an STL record");

// The 80-byte header and the 4-byte triangle count; the records start here.
constexpr std::size_t kHeaderBytes = 84;
constexpr std::size_t kRecordBytes = 50;  // normal, three vertices, attribute

// The triangles straight from the file's bytes: nothing is copied up front.
class StlMesh final : public Mesh {
 public:
  // `records` points at the first record, past the header. Holding owner_ keeps those bytes alive
  // as long as the mesh, provided the caller passed one.
  StlMesh(const std::uint8_t* records, std::size_t count, std::shared_ptr<const void> owner, bool mapped)
      : records_(records), count_(count), owner_(std::move(owner)), mapped_(mapped) {
    up = UpAxis::kZ;
  }
  std::size_t triangle_count() const override { return count_; }
  void triangles(std::size_t first, std::size_t count, Triangle* out) const override {
    // The extra 12 bytes step over the first record's normal to its first corner. The range is not
    // checked: first + count must not exceed triangle_count(), and `out` needs room for `count`
    // triangles.
    const std::uint8_t* r = records_ + first * kRecordBytes + 12;
    // memcpy because records are 50 bytes apart, so their floats are often not aligned.
    for (std::size_t t = 0; t < count; ++t, r += kRecordBytes) std::memcpy(&out[t], r, sizeof(Triangle));
  }
  bool mapped() const override { return mapped_; }

 private:
  const std::uint8_t* records_;
  std::size_t count_;
  std::shared_ptr<const void> owner_;
  bool mapped_;
};

// Each byte is widened before its shift, so the top one cannot run into the sign bit of an int.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Works by keywords alone: words such as "outer", "loop" or the normal's numbers match nothing and
// are passed over. Corners are not shared, so every three vertices are one triangle, and several
// solids in a row join into one mesh.
MeshResult read_ascii(const std::uint8_t* data, std::size_t size) {
  TextScan in(data, size);
  in.word();  // "solid"
  auto mesh = std::make_unique<IndexedMesh>();
  mesh->up = UpAxis::kZ;
  Vec3 loop[3];
  int in_loop = 0;  // vertices of the current facet
  for (;;) {
    const std::string_view w = in.word();
    if (w.empty()) break;
    if (w == "vertex") {
      Vec3 v;
      if (!in.number(v.x) || !in.number(v.y) || !in.number(v.z))
        return base::Error("damaged ASCII STL file: a vertex without three numbers");
      if (in_loop < 3) {
        loop[in_loop++] = v;
      } else {
        // A facet of more than three corners: a fan from its first.
        loop[1] = loop[2];
        loop[2] = v;
      }
      if (in_loop == 3) {
        if (mesh->vertices.size() / 3 >= kMaxTriangles)
          return too_many_triangles(mesh->vertices.size() / 3 + 1);
        // Taken before the insert, so it is the index of the new triangle's first corner.
        const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), {loop[0], loop[1], loop[2]});
        mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2});
      }
    } else if (w == "facet") {
      in_loop = 0;
    } else if (w == "endfacet") {
      if (in_loop != 3) return base::Error("damaged ASCII STL file: a facet without three vertices");
    } else if (w == "endsolid") {
      // Skips the rest of the line, so that a name containing "vertex" or "facet" is not read as a
      // keyword.
      in.line();  // its name
    }
  }
  return std::unique_ptr<Mesh>(std::move(mesh));
}

}  // namespace

base::Error too_many_triangles(std::uint64_t count) {
  return base::Error("too many triangles: " + std::to_string(count) + " (at most " +
                     std::to_string(kMaxTriangles) + " are taken)");
}

bool stl_is_binary(const std::uint8_t* data, std::size_t size) {
  // Binary files may begin with "solid" too: the size says which it is.
  if (size < kHeaderBytes) return false;
  const std::uint64_t count = le32(data + 80);
  // Worked out in 64 bits, since a 32-bit count times 50 can pass 32 bits.
  const std::uint64_t needed = kHeaderBytes + count * kRecordBytes;
  // A file starting with "solid" is binary only if less than one record is left over. Two
  // triangles need 184 bytes: 184 to 233 are binary, 234 is taken as ASCII. Without "solid", any
  // surplus is accepted.
  return size >= needed && (size - needed < kRecordBytes || std::memcmp(data, "solid", 5) != 0);
}

MeshResult read_stl(const std::uint8_t* data, std::size_t size, std::shared_ptr<const void> owner,
                    bool mapped) {
  if (size >= kHeaderBytes) {
    // For an ASCII file these four bytes are just text. Four spaces read as 538,976,288 triangles,
    // far more than such a file could hold, which sends it on to read_ascii.
    const std::uint64_t count = le32(data + 80);
    const std::uint64_t needed = kHeaderBytes + count * kRecordBytes;
    if (stl_is_binary(data, size)) {
      if (count > kMaxTriangles) return too_many_triangles(count);
      return std::unique_ptr<Mesh>(
          std::make_unique<StlMesh>(data + kHeaderBytes, count, std::move(owner), mapped));
    }
    // Neither whole binary nor "solid" text. The limit is tested first, so an absurd count is
    // reported as such and not as a truncated file.
    if (std::memcmp(data, "solid", 5) != 0) {
      if (count > kMaxTriangles) return too_many_triangles(count);
      return base::Error("truncated binary STL file: " + std::to_string(size) + " bytes, " +
                         std::to_string(count) + " triangles need " + std::to_string(needed));
    }
  }
  // Files under 84 bytes get here unexamined, so the length is tested before the five bytes are
  // compared. A short ASCII file can still pass.
  if (size < 5 || std::memcmp(data, "solid", 5) != 0) return base::Error("not an STL file: too short");
  return read_ascii(data, size);
}

}  // namespace models
