// PLY: a text header naming elements and their properties, then the
// elements in ASCII or in little- or big-endian binary. The vertices' x,
// y and z and the faces' index lists are kept; everything else is skipped.
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "models/readers.h"
#include "models/text_scan.h"

namespace models {

namespace {

// At most this many leading bytes are searched for the header. A file that never ends its header
// is refused after 65,536 bytes, however large it is.
constexpr std::size_t kMaxHeaderBytes = 1 << 16;
constexpr int kMaxProperties = 256;

// The order matters: size_of uses each enumerator's value as an index into its table of sizes.
enum class Type { kInt8, kUint8, kInt16, kUint16, kInt32, kUint32, kFloat32, kFloat64 };

// Several spellings map to one type, so "uchar" and "uint8" both give kUint8. On an unknown word
// `t` is left as it was, and the caller must look at the result.
bool type_of(std::string_view w, Type& t) {
  static const struct {
    const char* name;
    Type type;
  } names[] = {{"char", Type::kInt8},      {"int8", Type::kInt8},       {"uchar", Type::kUint8},
               {"uint8", Type::kUint8},    {"short", Type::kInt16},     {"int16", Type::kInt16},
               {"ushort", Type::kUint16},  {"uint16", Type::kUint16},   {"int", Type::kInt32},
               {"int32", Type::kInt32},    {"uint", Type::kUint32},     {"uint32", Type::kUint32},
               {"float", Type::kFloat32},  {"float32", Type::kFloat32}, {"double", Type::kFloat64},
               {"float64", Type::kFloat64}};
  for (const auto& n : names)
    if (w == n.name) {
      t = n.type;
      return true;
    }
  return false;
}

int size_of(Type t) {
  static const int sizes[] = {1, 1, 2, 2, 4, 4, 4, 8};
  return sizes[static_cast<int>(t)];
}

struct Property {
  std::string name;
  Type type = Type::kFloat32;
  bool list = false;
  Type count_type = Type::kUint8;
};

struct Element {
  std::string name;
  std::uint64_t count = 0;
  std::vector<Property> properties;
};

// Set from the header's format line. It decides which of Body's two cursors is used.
enum class Encoding { kAscii, kLittle, kBig };

// Reads the values of the body one at a time, whatever its encoding.
class Body {
 public:
  // Both cursors start at the same byte, but only one moves afterwards: text_ for ASCII, p_ for
  // binary.
  Body(const std::uint8_t* p, const std::uint8_t* end, Encoding e)
      : p_(p), end_(end), text_(p, end - p), e_(e) {}

  // Takes one value of type `t` and moves past it; false when the input ends or the word is no
  // number. A double serves for all types because it holds every 32-bit whole number exactly, so
  // list counts and vertex indices come through unrounded.
  bool value(Type t, double& v) {
    if (e_ == Encoding::kAscii) {
      const std::string_view w = text_.word();
      if (t == Type::kFloat32 || t == Type::kFloat64) {
        float f = 0;
        if (!parse_float(w, f)) return false;
        v = f;
        return true;
      }
      // Whole-number types must be written as whole numbers: parse_int wants the entire word used
      // up, so "3.0" is refused as a list count.
      long long i = 0;
      if (!parse_int(w, i)) return false;
      v = static_cast<double>(i);
      return true;
    }
    const int n = size_of(t);
    // Checked before the copy, so a value cut off by the end of the file is refused and p_ stays
    // where it was.
    if (end_ - p_ < n) return false;
    std::uint8_t b[8];
    // Copied out first because a value may start at any address, and because the swap below must
    // not touch the caller's bytes.
    std::memcpy(b, p_, static_cast<std::size_t>(n));
    p_ += n;
    // True when the file's byte order is not the machine's: big-endian data on a little-endian
    // host, or the reverse. Two bytes 01 02 become 02 01; for one-byte types n / 2 is 0 and
    // nothing moves.
    if ((e_ == Encoding::kBig) == (std::endian::native == std::endian::little))
      for (int i = 0; i < n / 2; ++i) std::swap(b[i], b[n - 1 - i]);
    switch (t) {
      case Type::kInt8:
        v = static_cast<std::int8_t>(b[0]);
        break;
      case Type::kUint8:
        v = b[0];
        break;
      case Type::kInt16:
        v = load<std::int16_t>(b);
        break;
      case Type::kUint16:
        v = load<std::uint16_t>(b);
        break;
      case Type::kInt32:
        v = load<std::int32_t>(b);
        break;
      case Type::kUint32:
        v = load<std::uint32_t>(b);
        break;
      case Type::kFloat32:
        v = load<float>(b);
        break;
      case Type::kFloat64:
        v = load<double>(b);
        break;
    }
    return true;
  }
  // Bytes (binary) or characters (ASCII) left: an upper bound on the values.
  std::uint64_t left() const {
    // Asks the cursor that is really moving; the other still stands at the start of the body.
    return e_ == Encoding::kAscii
               ? static_cast<std::uint64_t>(end_ - reinterpret_cast<const std::uint8_t*>(text_.position()))
               : static_cast<std::uint64_t>(end_ - p_);
  }
  bool binary() const { return e_ != Encoding::kAscii; }

 private:
  template <class T>
  static double load(const std::uint8_t* b) {
    T v;
    std::memcpy(&v, b, sizeof v);
    return static_cast<double>(v);
  }
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  TextScan text_;
  Encoding e_;
};

base::Error damaged(const std::string& what) {
  return base::Error("damaged PLY file: " + what);
}

}  // namespace

MeshResult read_ply(const std::uint8_t* data, std::size_t size) {
  // The size test comes first, so the four bytes compared are there. The fourth must end the line,
  // which refuses words that merely begin with "ply".
  if (size < 4 || std::memcmp(data, "ply", 3) != 0 || (data[3] != '\n' && data[3] != '\r'))
    return base::Error("not a PLY file");
  // The header: lines up to "end_header".
  const std::size_t limit = std::min(size, kMaxHeaderBytes);
  // This scan ends at the header limit, while the body later runs to the true end of the data.
  TextScan header(data, limit);
  header.line();
  Encoding encoding = Encoding::kAscii;
  bool have_format = false, ended = false;
  std::vector<Element> elements;
  // Counted over all elements together, not for each one.
  int properties = 0;
  while (!header.at_end()) {
    const std::string_view line = header.line();
    Words w(line);
    const std::string_view key = w.next();
    if (key == "format") {
      const std::string_view f = w.next();
      if (f == "ascii") {
        encoding = Encoding::kAscii;
      } else if (f == "binary_little_endian") {
        encoding = Encoding::kLittle;
      } else if (f == "binary_big_endian") {
        encoding = Encoding::kBig;
      } else {
        return damaged("unknown format '" + std::string(f) + "'");
      }
      have_format = true;
    } else if (key == "element") {
      Element e;
      e.name = w.next();
      // The count is read signed so that a negative one can be told apart and refused before it
      // becomes unsigned.
      long long n = -1;
      if (!parse_int(w.next(), n) || n < 0) return damaged("an element without a count");
      e.count = static_cast<std::uint64_t>(n);
      elements.push_back(std::move(e));
    } else if (key == "property") {
      // A property belongs to the element named last before it, so there must be one.
      if (elements.empty()) return damaged("a property before any element");
      if (++properties > kMaxProperties) return damaged("too many properties");
      Property p;
      std::string_view t = w.next();
      if (t == "list") {
        p.list = true;
        // A list is declared as "property list", count type, item type, name. In "property list
        // uchar int vertex_indices" the count is kUint8 and the items kInt32.
        if (!type_of(w.next(), p.count_type) || p.count_type == Type::kFloat32 ||
            p.count_type == Type::kFloat64)
          return damaged("a list without a whole-number count type");
        t = w.next();
      }
      if (!type_of(t, p.type)) return damaged("unknown property type '" + std::string(t) + "'");
      p.name = w.next();
      elements.back().properties.push_back(std::move(p));
    } else if (key == "end_header") {
      // Leaves without calling at_end() again. That call skips spaces, and the first bytes of a
      // binary body may happen to look like spaces or line ends.
      ended = true;
      break;
    } else if (key != "comment" && key != "obj_info" && !key.empty()) {
      return damaged("unknown header line '" + std::string(key) + "'");
    }
  }
  if (!ended) return damaged(size > kMaxHeaderBytes ? "header too long" : "no end_header");
  if (!have_format) return damaged("no format line");

  auto mesh = std::make_unique<IndexedMesh>();
  mesh->up = UpAxis::kZ;
  // The body starts right after the end_header line, where the header scan stopped.
  Body body(reinterpret_cast<const std::uint8_t*>(header.position()), data + size, encoding);
  bool have_vertices = false;
  for (const Element& e : elements) {
    // Each element takes at least a byte (two characters) a property: a
    // count beyond what is left is refused before anything is made of it.
    std::uint64_t per = 0;
    // A list is sure to take only its count, since it may be empty. A binary vertex of three
    // floats gives 12.
    for (const Property& p : e.properties) per += body.binary() ? size_of(p.list ? p.count_type : p.type) : 2;
    // Dividing what is left avoids the overflow that count * per could cause. With 1200 bytes left
    // and 12 an element, 100 pass and 101 are refused.
    if (per > 0 && e.count > body.left() / per) return damaged("element '" + e.name + "' runs past the end");
    const bool vertex = e.name == "vertex";
    const bool face = e.name == "face";
    // Positions in the property list, -1 while not found. If a name comes twice, the last one
    // counts.
    int xyz[3] = {-1, -1, -1};
    int index_list = -1;
    for (std::size_t i = 0; i < e.properties.size(); ++i) {
      const Property& p = e.properties[i];
      if (vertex && !p.list) {
        if (p.name == "x") xyz[0] = static_cast<int>(i);
        if (p.name == "y") xyz[1] = static_cast<int>(i);
        if (p.name == "z") xyz[2] = static_cast<int>(i);
      }
      if (face && p.list && (p.name == "vertex_indices" || p.name == "vertex_index"))
        index_list = static_cast<int>(i);
    }
    if (vertex) {
      if (xyz[0] < 0 || xyz[1] < 0 || xyz[2] < 0) return damaged("vertices without x, y and z");
      if (e.count > 0xFFFFFFFFu) return damaged("too many vertices");
      // The size is bounded by now: x, y and z were found, so `per` was above 0 and the count was
      // held against the bytes left.
      mesh->vertices.resize(e.count);
      have_vertices = true;
    }
    // Indices are checked against the vertices as they are read, so the vertices must come first.
    // Faces without an index list are merely skipped and may stand anywhere.
    if (face && index_list >= 0 && !have_vertices) return damaged("faces before the vertices");
    std::vector<std::uint32_t> corners;
    // An element of no properties takes no bytes, however many there are.
    const std::uint64_t count = e.properties.empty() ? 0 : e.count;
    for (std::uint64_t n = 0; n < count; ++n) {
      for (std::size_t i = 0; i < e.properties.size(); ++i) {
        const Property& p = e.properties[i];
        double v = 0;
        if (!p.list) {
          // Unwanted properties are read as well, because that is what moves the cursor to the
          // next one.
          if (!body.value(p.type, v)) return damaged("element '" + e.name + "' cut short");
          if (vertex) {
            if (static_cast<int>(i) == xyz[0]) mesh->vertices[n].x = static_cast<float>(v);
            if (static_cast<int>(i) == xyz[1]) mesh->vertices[n].y = static_cast<float>(v);
            if (static_cast<int>(i) == xyz[2]) mesh->vertices[n].z = static_cast<float>(v);
          }
          continue;
        }
        double count = 0;
        // A signed count type can give a negative number: the byte FF is -1 as "char". It must be
        // caught before the cast to unsigned.
        if (!body.value(p.count_type, count) || count < 0) return damaged("a list without a count");
        const auto items = static_cast<std::uint64_t>(count);
        // An item takes at least one byte, so this bounds the loop even for a huge count. Wider
        // items that run out later are caught by value().
        if (items > body.left()) return damaged("a list runs past the end");
        const bool keep = static_cast<int>(i) == index_list;
        // Emptied for skipped lists too, so that the fan below finds no corners left from an
        // earlier face.
        corners.clear();
        for (std::uint64_t k = 0; k < items; ++k) {
          if (!body.value(p.type, v)) return damaged("a list cut short");
          if (!keep) continue;
          if (!(v >= 0 && v < static_cast<double>(mesh->vertices.size())))
            return damaged("a face names vertex " + std::to_string(static_cast<long long>(v)) + " of " +
                           std::to_string(mesh->vertices.size()));
          corners.push_back(static_cast<std::uint32_t>(v));
        }
        // A polygon becomes a fan of triangles from its first corner.
        for (std::size_t k = 2; k < corners.size(); ++k) {
          if (mesh->indices.size() / 3 >= kMaxTriangles)
            return too_many_triangles(mesh->indices.size() / 3 + 1);
          mesh->indices.insert(mesh->indices.end(), {corners[0], corners[k - 1], corners[k]});
        }
      }
    }
  }
  return std::unique_ptr<Mesh>(std::move(mesh));
}

}  // namespace models
