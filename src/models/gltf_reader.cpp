// glTF 2.0: a JSON document (.gltf, its buffers embedded as data: URIs or
// in files beside it) or the binary container (.glb: the JSON chunk and
// a BIN chunk). The default scene's node tree is walked with its
// transforms; every triangle primitive's POSITION accessor and indices
// are read, each range checked against its buffer view and buffer.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/input_file.h"
#include "models/json.h"
#include "models/readers.h"

namespace models {

namespace {

// These three are compared with le32() results, so their lowest byte is the one that comes first
// in the file: the 0x67 at the end of kGlbMagic is the 'g'.
constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A;
constexpr std::uint32_t kChunkBin = 0x004E4942;
// Node visits of the whole walk: a tree reusing its nodes may not multiply
// them without end.
constexpr long kMaxNodeVisits = 1L << 20;

using Matrix = std::array<double, 16>;  // column-major, as glTF stores it

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Returns a * b, which applies b to a point first and a second, so a parent's transform goes on
// the left. Row r of column c lies at c * 4 + r, which puts the translation at 12, 13 and 14.
Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = s;
    }
  return m;
}

// Assembled from single bytes, so neither the host's byte order nor the alignment of p matters.
// Four bytes must be readable at p.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

base::Error damaged(const std::string& what) {
  return base::Error("damaged glTF file: " + what);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Gathers six bits a character in acc and emits a byte as soon as eight are waiting. "TWFu" has
// the values 19, 22, 5 and 46: after two characters 12 bits are held, 'M' goes out and 4 bits
// stay, and the other two complete 'a' and 'n'. The standard and the URL alphabet are both taken,
// the first '=' ends the data, and whitespace is an error.
base::Result<std::vector<std::uint8_t>> decode_base64(std::string_view s) {
  std::vector<std::uint8_t> out;
  out.reserve(s.size() / 4 * 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char c : s) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+' || c == '-')
      v = 62;
    else if (c == '/' || c == '_')
      v = 63;
    else if (c == '=')
      break;
    else
      return damaged("bad base64 data");
    // Bits already emitted are not cleared: they shift out at the top of the unsigned acc, and the
    // cast to a byte drops whatever lies above the eight wanted.
    acc = acc << 6 | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  // Leftover bits that fill no byte are dropped: "TQ==" gives 'M' and leaves four.
  return out;
}

// Gathers the triangles of one parsed document, in world coordinates, in a single IndexedMesh.
// read() is good for one call, since it moves mesh_ out. The document and the BIN bytes are not
// copied here and must outlive the Reader.
class Reader {
 public:
  Reader(const Json& doc, const std::uint8_t* bin, std::size_t bin_size, const std::string& dir)
      : doc_(doc), bin_(bin), bin_size_(bin_size), dir_(dir) {}

  MeshResult read() {
    // Only the leading character counts: "2.0" and "2.1" pass, "1.0" is refused. A file without an
    // asset object or a version string is let through.
    if (const Json* asset = doc_.find("asset"); asset && asset->is_object())
      if (const Json* v = asset->find("version"); v && v->is_string() && v->string().rfind('2', 0) != 0)
        return damaged("glTF version " + v->string() + " (2.0 is read)");
    if (const Json* req = doc_.find("extensionsRequired"); req && req->is_array())
      for (const Json& e : req->items())
        if (e.is_string() &&
            (e.string().find("draco") != std::string::npos ||
             e.string().find("meshopt") != std::string::npos || e.string() == "KHR_mesh_quantization"))
          return base::Error("glTF file with " + e.string() + ", which is not read");
    // Sized once, before the walk: buffer() returns pointers to elements of buffers_, which a
    // later resize could invalidate.
    buffers_.resize(array_size("buffers"));
    loaded_.resize(buffers_.size());
    mesh_ = std::make_unique<IndexedMesh>();
    mesh_->up = UpAxis::kY;

    const Json* scenes = doc_.find("scenes");
    const Json* nodes = doc_.find("nodes");
    if (scenes && scenes->is_array() && !scenes->items().empty()) {
      // Without a "scene" member the first scene is taken; a member that is present but invalid is
      // an error, not a reason to fall back.
      std::size_t which = 0;
      if (const Json* s = doc_.find("scene"); s && !index(s, scenes->items().size(), which))
        return damaged("bad scene index");
      const Json* roots = scenes->items()[which].find("nodes");
      if (roots && roots->is_array())
        for (const Json& r : roots->items()) BASE_TRY(node(r, nodes, kIdentity, 0));
    } else {
      // No scene: every mesh as it is.
      for (std::size_t m = 0; m < array_size("meshes"); ++m) BASE_TRY(draw_mesh(m, kIdentity));
    }
    return std::unique_ptr<Mesh>(std::move(mesh_));
  }

 private:
  std::size_t array_size(const char* key) const {
    const Json* a = doc_.find(key);
    return a && a->is_array() ? a->items().size() : 0;
  }
  const Json* item(const char* key, std::size_t i) const {
    const Json* a = doc_.find(key);
    return a && a->is_array() && i < a->items().size() ? &a->items()[i] : nullptr;
  }
  // Reads an array index: a whole number in 0 .. limit - 1, so a limit of 0 refuses everything.
  // The range is tested before the cast, because converting an out-of-range double is undefined.
  // On false, out is untouched.
  static bool index(const Json* j, std::size_t limit, std::size_t& out) {
    if (!j || !j->is_number()) return false;
    const double v = j->number();
    if (!(v >= 0 && v < static_cast<double>(limit)) || v != std::floor(v)) return false;
    out = static_cast<std::size_t>(v);
    return true;
  }
  // Like index(), but limit itself is allowed and an absent member yields the fallback with
  // success. Callers pass 9e15 for sizes, just below 2^53, where a double still holds every whole
  // number exactly.
  static bool whole(const Json* j, double limit, std::uint64_t& out, std::uint64_t fallback = 0) {
    if (!j) {
      out = fallback;
      return true;
    }
    if (!j->is_number()) return false;
    const double v = j->number();
    if (!(v >= 0 && v <= limit) || v != std::floor(v)) return false;
    out = static_cast<std::uint64_t>(v);
    return true;
  }

  base::Result<> node(const Json& ref, const Json* nodes, const Matrix& parent, int depth) {
    // Roots start at depth 0, so depth 64 is the last one accepted. A node that is its own
    // descendant ends here, as no set of visited nodes is kept.
    if (depth > kMaxNesting) return damaged("node tree nested too deeply (or in a loop)");
    if (++visits_ > kMaxNodeVisits) return damaged("node tree too large");
    std::size_t n = 0;
    if (!nodes || !nodes->is_array() || !index(&ref, nodes->items().size(), n))
      return damaged("bad node index");
    const Json& nd = nodes->items()[n];
    Matrix local = kIdentity;
    // A matrix takes the place of translation, rotation and scale, which are then not looked at.
    // Its 16 numbers are already in the column order of Matrix.
    if (const Json* m = nd.find("matrix")) {
      if (!m->is_array() || m->items().size() != 16) return damaged("a node matrix without 16 numbers");
      for (int i = 0; i < 16; ++i) {
        if (!m->items()[i].is_number()) return damaged("a node matrix without 16 numbers");
        local[i] = m->items()[i].number();
      }
    } else {
      // These defaults make up the identity; numbers() leaves them alone when the member is
      // absent.
      double t[3] = {0, 0, 0}, r[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
      BASE_TRY(numbers(nd.find("translation"), t, 3));
      BASE_TRY(numbers(nd.find("rotation"), r, 4));
      BASE_TRY(numbers(nd.find("scale"), s, 3));
      // Turns the quaternion (x, y, z, w) into a 3x3 matrix, column by column. With z = w =
      // 0.7071, a quarter turn about z, the first column becomes (0, 1, 0): the x axis turns onto
      // y.
      const double x = r[0], y = r[1], z = r[2], w = r[3];
      const double rot[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                             2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                             2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
      // Scaling a whole column by s[c] applies the scale before the rotation; the translation
      // comes last. rot has three numbers a column and local four, hence the different strides.
      for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) local[c * 4 + row] = rot[c * 3 + row] * s[c];
      for (int row = 0; row < 3; ++row) local[12 + row] = t[row];
    }
    const Matrix world = multiply(parent, local);
    if (const Json* m = nd.find("mesh")) {
      std::size_t mi = 0;
      if (!index(m, array_size("meshes"), mi)) return damaged("bad mesh index");
      BASE_TRY(draw_mesh(mi, world));
    }
    // Children get this node's world matrix as their parent, so transforms accumulate down the
    // tree.
    if (const Json* children = nd.find("children"); children && children->is_array())
      for (const Json& c : children->items()) BASE_TRY(node(c, nodes, world, depth + 1));
    return {};
  }

  static base::Result<> numbers(const Json* j, double* out, std::size_t n) {
    if (!j) return {};
    if (!j->is_array() || j->items().size() != n) return damaged("a node transform of the wrong size");
    for (std::size_t i = 0; i < n; ++i) {
      if (!j->items()[i].is_number()) return damaged("a node transform that is not numbers");
      out[i] = j->items()[i].number();
    }
    return {};
  }

  // m must be a valid mesh index, since item() would return null otherwise; both callers ensure
  // it. A mesh used by several nodes is appended again for each use, with that node's transform.
  base::Result<> draw_mesh(std::size_t m, const Matrix& world) {
    const Json* prims = item("meshes", m)->find("primitives");
    if (!prims || !prims->is_array()) return {};
    for (const Json& p : prims->items()) BASE_TRY(primitive(p, world));
    return {};
  }

  // A checked view of an accessor's elements: element i starts at data + i * stride, with stride
  // in bytes, and lies inside the buffer for i < count. data points into buffers_ and owns
  // nothing.
  struct Access {
    const std::uint8_t* data = nullptr;
    std::uint64_t count = 0;
    std::uint64_t stride = 0;
    int component = 0;  // bytes
  };

  // Loads buffer b on first use and returns the kept copy afterwards; b must be below
  // buffers_.size(). loaded_ is set only after the length check, so a failed load is not taken for
  // a finished one.
  base::Result<const std::vector<std::uint8_t>*> buffer(std::size_t b) {
    if (!loaded_[b]) {
      const Json* buf = item("buffers", b);
      std::uint64_t length = 0;
      if (!buf || !whole(buf->find("byteLength"), 9e15, length))
        return damaged("a buffer without byteLength");
      const Json* uri = buf->find("uri");
      if (!uri) {
        // Only the first buffer may lack a uri, and then its bytes are those of the BIN chunk;
        // bin_ is null when there is none.
        if (b != 0 || !bin_) return damaged("buffer " + std::to_string(b) + " has no data");
        buffers_[b].assign(bin_, bin_ + bin_size_);
      } else if (!uri->is_string()) {
        return damaged("a buffer uri that is not a string");
      } else if (uri->string().rfind("data:", 0) == 0) {
        const auto comma = uri->string().find(',');
        // The reverse search starts at the comma, so ";base64" is looked for in the header and not
        // in the data after it.
        if (comma == std::string::npos || uri->string().rfind(";base64", comma) == std::string::npos)
          return damaged("a data uri that is not base64");
        auto bytes = decode_base64(std::string_view(uri->string()).substr(comma + 1));
        if (!bytes) return bytes.error();
        buffers_[b] = std::move(*bytes);
      } else {
        BASE_TRY(read_external(uri->string(), buffers_[b]));
      }
      if (buffers_[b].size() < length)
        return damaged("buffer " + std::to_string(b) + " is shorter than its byteLength");
      // Cuts what exceeds the declared length, such as the padding of a BIN chunk, so later range
      // checks work with byteLength itself.
      buffers_[b].resize(length);
      loaded_[b] = true;
    }
    return &buffers_[b];
  }

  // A buffer file beside the .gltf file: a relative path that stays in
  // that folder's tree, percent escapes undone.
  base::Result<> read_external(const std::string& uri, std::vector<std::uint8_t>& out) const {
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
      // A '%' that two hex digits do not follow is kept as it is. "a%20b.bin" becomes "a b.bin": 2
      // * 16 + 0 is 32, a space.
      if (uri[i] == '%' && i + 2 < uri.size() && hex_digit(uri[i + 1]) >= 0 && hex_digit(uri[i + 2]) >= 0) {
        path += static_cast<char>(hex_digit(uri[i + 1]) * 16 + hex_digit(uri[i + 2]));
        i += 2;
      } else {
        path += uri[i];
      }
    }
    // Tested on the decoded path, so that "%2e%2e/x" is seen as "../x" and refused. The colon
    // rules out URLs and drive letters. The test is on the text alone: "a/../b" is refused too,
    // although it would stay in the folder.
    const bool escapes = path.empty() || path[0] == '/' || path.find(':') != std::string::npos ||
                         path.find('\\') != std::string::npos || path.find('\0') != std::string::npos ||
                         path == ".." || path.rfind("../", 0) == 0 ||
                         path.find("/../") != std::string::npos ||
                         (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
    if (escapes) return damaged("buffer uri '" + uri + "' is not a file beside the glTF file");
    // An empty dir_ means that there is no folder to read from, so only embedded buffers can be
    // used.
    if (dir_.empty()) return damaged("buffer '" + uri + "' is not embedded");
    const std::string full = dir_ + "/" + path;
    auto file = base::open_input_file(full);
    if (!file) return file.error().context(path);
    if (file->size > kMaxModelFileBytes) return base::Error(path + ": too large");
    out.resize(static_cast<std::size_t>(file->size));
    const std::size_t got = std::fread(out.data(), 1, out.size(), file->get());
    if (got != out.size()) return base::Error(path + ": read error");
    return {};
  }

  // Accessor `a` of `components` numbers an element, checked to lie in
  // its view and buffer.
  base::Result<Access> accessor(std::size_t a, const char* type, int components) {
    const Json* acc = item("accessors", a);
    if (!acc || !acc->is_object()) return damaged("bad accessor index");
    if (acc->find("sparse")) return base::Error("glTF file with sparse accessors, which are not read");
    const Json* t = acc->find("type");
    if (!t || !t->is_string() || t->string() != type)
      return damaged("accessor " + std::to_string(a) + " is not " + type);
    // Left out, count and byteOffset become 0, and so does componentType, which the switch then
    // refuses.
    std::uint64_t component_type = 0, count = 0, offset = 0;
    if (!whole(acc->find("componentType"), 1e9, component_type) || !whole(acc->find("count"), 9e15, count) ||
        !whole(acc->find("byteOffset"), 9e15, offset))
      return damaged("accessor " + std::to_string(a) + " is incomplete");
    Access out;
    out.count = count;
    switch (component_type) {
      case 5121:
        out.component = 1;
        break;
      case 5123:
        out.component = 2;
        break;
      // Both take four bytes; the checks after the switch tell them apart through component_type.
      case 5125:
      case 5126:
        out.component = 4;
        break;
      default:
        return damaged("accessor " + std::to_string(a) + " has an unknown component type");
    }
    // components stands for the use: 3 means positions, which must be floats, and 1 means indices,
    // which must not be.
    if (components == 3 && component_type != 5126)
      return base::Error("glTF positions that are not floats, which are not read");
    if (components == 1 && component_type == 5126) return damaged("indices that are floats");
    std::size_t v = 0;
    const Json* view = nullptr;
    if (!index(acc->find("bufferView"), array_size("bufferViews"), v) || !(view = item("bufferViews", v)))
      return damaged("accessor " + std::to_string(a) + " has no buffer view");
    std::size_t b = 0;
    std::uint64_t view_offset = 0, view_length = 0, stride = 0;
    if (!index(view->find("buffer"), buffers_.size(), b) ||
        !whole(view->find("byteOffset"), 9e15, view_offset) ||
        !whole(view->find("byteLength"), 9e15, view_length) || !whole(view->find("byteStride"), 252, stride))
      return damaged("buffer view " + std::to_string(v) + " is incomplete");
    auto buf = buffer(b);
    if (!buf) return buf.error();
    // The bytes one element occupies: 12 for a position of three 4-byte floats. A stride of 0, or
    // none, means that elements follow each other without gaps.
    const std::uint64_t element = static_cast<std::uint64_t>(out.component) * components;
    out.stride = stride ? stride : element;
    if (out.stride < element)
      return damaged("buffer view " + std::to_string(v) + " has a stride below its elements");
    // Written with subtractions because a sum of two values from the file might exceed its type;
    // each difference is taken only after the comparison that keeps it from going below zero.
    if (view_offset > (*buf)->size() || view_length > (*buf)->size() - view_offset)
      return damaged("buffer view " + std::to_string(v) + " runs past its buffer");
    // The last element must end inside the view. With 36 bytes, offset 0, element 12 and stride
    // 12, (36 - 0 - 12) / 12 is 2, so a count of 3 passes and 4 fails. Dividing avoids multiplying
    // count by the stride, which could overflow.
    if (count > 0 && (offset > view_length || element > view_length - offset ||
                      (count - 1) > (view_length - offset - element) / out.stride))
      return damaged("accessor " + std::to_string(a) + " runs past its buffer view");
    out.data = (*buf)->data() + view_offset + offset;
    return out;
  }

  // i must be below a.count; nothing is checked here. Indices of one, two or four bytes are
  // widened to 32 bits, low byte first.
  static std::uint32_t index_at(const Access& a, std::uint64_t i) {
    const std::uint8_t* p = a.data + i * a.stride;
    if (a.component == 1) return p[0];
    if (a.component == 2) return static_cast<std::uint32_t>(p[0] | p[1] << 8);
    return le32(p);
  }

  // Appends the primitive's vertices, transformed by world, and then its triangles. Vertices go in
  // before the indices are checked, so an error leaves mesh_ half filled; read() then returns the
  // error and not the mesh.
  base::Result<> primitive(const Json& p, const Matrix& world) {
    std::uint64_t mode = 4;
    // An absent mode counts as 4, a plain triangle list.
    if (!whole(p.find("mode"), 6, mode, 4)) return damaged("a primitive with a bad mode");
    if (mode < 4) return {};  // points and lines cover nothing
    const Json* attributes = p.find("attributes");
    std::size_t pa = 0;
    if (!attributes || !index(attributes->find("POSITION"), array_size("accessors"), pa))
      return damaged("a primitive without positions");
    auto pos = accessor(pa, "VEC3", 3);
    if (!pos) return pos.error();
    Access idx;
    bool indexed = false;
    if (const Json* i = p.find("indices")) {
      std::size_t ia = 0;
      if (!index(i, array_size("accessors"), ia)) return damaged("bad indices accessor");
      auto a = accessor(ia, "SCALAR", 1);
      if (!a) return a.error();
      idx = *a;
      indexed = true;
    }
    // Without indices the positions are used in order. Seven corners make two triangles as a list,
    // the odd one being ignored, but five as a strip or fan; fewer than three make none.
    const std::uint64_t corners = indexed ? idx.count : pos->count;
    const std::uint64_t tris = mode == 4 ? corners / 3 : corners >= 3 ? corners - 2 : 0;
    const std::uint64_t have = mesh_->indices.size() / 3;
    // Both limits are kept after every primitive, so these subtractions cannot wrap. They also run
    // before anything is appended, which bounds the memory a small file can ask for through reused
    // meshes.
    if (tris > kMaxTriangles - have) return too_many_triangles(have + tris);
    if (pos->count > 3 * kMaxTriangles - mesh_->vertices.size()) return damaged("too many vertices");
    // Indices in the file count from the primitive's own first position: with 100 vertices already
    // there, index 2 becomes 102. The vertex limit of 150 million keeps the sum within 32 bits.
    const auto first = static_cast<std::uint32_t>(mesh_->vertices.size());
    for (std::uint64_t i = 0; i < pos->count; ++i) {
      float f[3];
      // Copied rather than read through a float pointer, since the offsets and stride from the
      // file need not be aligned for one.
      std::memcpy(f, pos->data + i * pos->stride, sizeof f);
      Vec3 v;
      v.x = static_cast<float>(world[0] * f[0] + world[4] * f[1] + world[8] * f[2] + world[12]);
      v.y = static_cast<float>(world[1] * f[0] + world[5] * f[1] + world[9] * f[2] + world[13]);
      v.z = static_cast<float>(world[2] * f[0] + world[6] * f[1] + world[10] * f[2] + world[14]);
      mesh_->vertices.push_back(v);
    }
    const auto corner = [&](std::uint64_t k, std::uint32_t& out) {
      // Compared before first is added: an index past this primitive's positions could otherwise
      // hit a vertex of another one. IndexedMesh::triangles() relies on this check and makes none
      // itself.
      const std::uint64_t i = indexed ? index_at(idx, k) : k;
      if (i >= pos->count) return false;
      out = first + static_cast<std::uint32_t>(i);
      return true;
    };
    for (std::uint64_t t = 0; t < tris; ++t) {
      std::uint64_t k[3];
      if (mode == 4) {
        k[0] = 3 * t, k[1] = 3 * t + 1, k[2] = 3 * t + 2;
      } else if (mode == 5) {
        // Strips alternate their winding; the depth renderer does not mind.
        k[0] = t, k[1] = t + 1, k[2] = t + 2;
      } else {
        // A fan: all its triangles share corner 0.
        k[0] = 0, k[1] = t + 1, k[2] = t + 2;
      }
      std::uint32_t v[3];
      for (int c = 0; c < 3; ++c)
        if (!corner(k[c], v[c])) return damaged("an index beyond the positions");
      mesh_->indices.insert(mesh_->indices.end(), {v[0], v[1], v[2]});
    }
    return {};
  }

  const Json& doc_;
  const std::uint8_t* bin_;
  std::size_t bin_size_;
  std::string dir_;
  // Parallel to loaded_, with one entry for each item of the document's "buffers".
  std::vector<std::vector<std::uint8_t>> buffers_;
  std::vector<bool> loaded_;
  std::unique_ptr<IndexedMesh> mesh_;
  long visits_ = 0;
};

}  // namespace

// For a binary file, finds the JSON and BIN chunks first; otherwise the whole input is the JSON
// text. The parsed tree holds its own strings, and the Reader copies the BIN bytes it uses, so the
// returned mesh does not depend on data.
MeshResult read_gltf(const std::uint8_t* data, std::size_t size, bool binary, const std::string& dir) {
  std::string_view json(reinterpret_cast<const char*>(data), size);
  const std::uint8_t* bin = nullptr;
  std::size_t bin_size = 0;
  if (binary) {
    // 20 bytes are the 12-byte file header and the 8-byte header of the first chunk, whose length
    // is at 12 and type at 16. The size test comes first because le32() reads without checking.
    if (size < 20 || le32(data) != kGlbMagic) return base::Error("not a binary glTF file");
    if (le32(data + 4) != 2)
      return damaged("binary glTF version " + std::to_string(le32(data + 4)) + " (2 is read)");
    // Takes the smaller of the real and the declared size: bytes after the declared end are
    // ignored, and a cut file is not read past its end.
    const std::size_t total = std::min<std::size_t>(size, le32(data + 8));
    if (total < 20) return damaged("binary glTF file shorter than its header");
    const std::size_t json_length = le32(data + 12);
    if (le32(data + 16) != kChunkJson || json_length > total - 20) return damaged("no JSON chunk");
    json = std::string_view(reinterpret_cast<const char*>(data + 20), json_length);
    // Chunks start at multiples of four: a JSON length of 5 is rounded up to 8, so the next header
    // is at 28. Rounding may step past total, hence the at <= total test before the subtraction.
    std::size_t at = 20 + ((json_length + 3) & ~std::size_t{3});
    // The BIN chunk is optional. If something else follows the JSON, bin stays null, and only a
    // buffer that needs it fails.
    if (at <= total && total - at >= 8 && le32(data + at + 4) == kChunkBin) {
      const std::size_t length = le32(data + at);
      if (length > total - at - 8) return damaged("the BIN chunk runs past the end");
      bin = data + at + 8;
      bin_size = length;
    }
  }
  auto doc = Json::parse(json, kMaxNesting);
  if (!doc) return damaged(doc.error().message());
  if (!doc->is_object()) return damaged("the document is not an object");
  return Reader(*doc, bin, bin_size, dir).read();
}

}  // namespace models
