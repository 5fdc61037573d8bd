// Model files written byte by byte for the tests, from one indexed
// triangle list, in every format the readers take, so that the fixtures
// do not depend on the code under test. Coordinates are given with y up;
// the STL and PLY files get them with z up, as those formats' tools write.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace modeltest {

// Each face holds three indices into vertices, counted from 0. Both shapes below list the corners
// counterclockwise as seen from outside.
struct Model {
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<std::uint32_t, 3>> faces;
};

// A UV sphere of radius 1 around the origin.
inline Model sphere(int around = 32, int rings = 16) {
  // Two poles and rings - 1 circles between them. The defaults give 32 * 15 + 2 = 482 vertices and
  // 32 + 14 * 64 + 32 = 960 faces.
  Model m;
  const double pi = 3.14159265358979323846;
  m.vertices.push_back({0, 1, 0});
  for (int j = 1; j < rings; ++j)
    for (int i = 0; i < around; ++i) {
      // t runs down from the top pole and p around the y axis. The rows j = 0 and j = rings would
      // shrink to a point, so the poles are added once each instead.
      const double t = pi * j / rings, p = 2 * pi * i / around;
      m.vertices.push_back({static_cast<float>(std::sin(t) * std::cos(p)), static_cast<float>(std::cos(t)),
                            static_cast<float>(std::sin(t) * std::sin(p))});
    }
  m.vertices.push_back({0, -1, 0});
  const auto at = [&](int j, int i) {
    // The 1 skips the top pole, and the remainder closes the circle: with 32 around, at(1, 32) is
    // at(1, 0), which is vertex 1, and at(2, 0) is 33.
    return static_cast<std::uint32_t>(1 + (j - 1) * around + (i % around));
  };
  const auto bottom = static_cast<std::uint32_t>(m.vertices.size() - 1);
  for (int i = 0; i < around; ++i) m.faces.push_back({0, at(1, i + 1), at(1, i)});
  // Each cell between two neighbouring circles is split into two triangles along the same
  // diagonal.
  for (int j = 1; j < rings - 1; ++j)
    for (int i = 0; i < around; ++i) {
      m.faces.push_back({at(j, i), at(j, i + 1), at(j + 1, i + 1)});
      m.faces.push_back({at(j, i), at(j + 1, i + 1), at(j + 1, i)});
    }
  for (int i = 0; i < around; ++i) m.faces.push_back({bottom, at(rings - 1, i), at(rings - 1, i + 1)});
  return m;
}

// A box from lo to hi.
inline Model box(std::array<float, 3> lo, std::array<float, 3> hi) {
  Model m;
  // The bits of i choose lo or hi for x, y and z in turn: vertex 5 (binary 101) has hi x, lo y and
  // hi z. The table of sides below depends on this numbering.
  for (int i = 0; i < 8; ++i)
    m.vertices.push_back({i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
  // One side per row, its corners in order around the edge, so that cutting from the first corner
  // gives two triangles facing outwards.
  const std::uint32_t q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : q) {
    m.faces.push_back({f[0], f[1], f[2]});
    m.faces.push_back({f[0], f[2], f[3]});
  }
  return m;
}

// Turns the model a quarter around x, so the top (0, 1, 0) becomes (0, 0, 1). The minus sign makes
// it a turn and not a mirror image, which would reverse the facing of every triangle.
inline std::array<float, 3> z_up(const std::array<float, 3>& v) {
  return {v[0], -v[2], v[1]};
}

// Appends the bytes as they lie in memory. The STL and glTF writers need little-endian numbers, so
// they count on a little-endian machine. Callers name T outright, because it decides the size and
// form of what is written.
template <class T>
void put(std::string& s, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  s.append(b, sizeof v);
}

// The file is 84 bytes plus 50 for each triangle, so a box with 12 gives 684. A count_override
// other than 0 is written in place of the true count while the triangles stay the same, which
// makes a file whose header disagrees with its contents.
inline std::string binary_stl(const Model& m, std::uint32_t count_override = 0) {
  std::string s(80, ' ');
  put<std::uint32_t>(s, count_override ? count_override : static_cast<std::uint32_t>(m.faces.size()));
  for (const auto& f : m.faces) {
    // The normal is left at zero, so a reader has to take the facing from the corner order.
    for (int i = 0; i < 3; ++i) put<float>(s, 0);
    for (const std::uint32_t v : f)
      for (const float c : z_up(m.vertices[v])) put<float>(s, c);
    // Two bytes of attributes end each record. They are built by count because a literal of zero
    // bytes would append nothing.
    s += std::string(2, '\0');
  }
  return s;
}

// Nine significant digits are enough to read the same float back exactly.
inline std::string num(float v) {
  std::ostringstream o;
  o.precision(9);
  o << v;
  return o.str();
}

inline std::string ascii_stl(const Model& m) {
  std::string s = "solid test\n";
  for (const auto& f : m.faces) {
    s += " facet normal 0 0 0\n  outer loop\n";
    for (const std::uint32_t v : f) {
      const auto c = z_up(m.vertices[v]);
      s += "   vertex " + num(c[0]) + " " + num(c[1]) + " " + num(c[2]) + "\n";
    }
    s += "  endloop\n endfacet\n";
  }
  return s + "endsolid test\n";
}

// Both forms share one header. The property red is there so that a reader must step over a value
// that is no coordinate: a binary vertex takes 13 bytes, not 12.
inline std::string ply(const Model& m, bool binary_big_endian) {
  std::string s =
      std::string("ply\nformat ") + (binary_big_endian ? "binary_big_endian" : "ascii") +
      " 1.0\ncomment test\nelement vertex " + std::to_string(m.vertices.size()) +
      "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\nelement face " +
      std::to_string(m.faces.size()) + "\nproperty list uchar int vertex_indices\nend_header\n";
  // Writes the bytes last to first, which gives big-endian output when the machine itself is
  // little-endian.
  const auto big = [&](auto v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (std::size_t i = sizeof v; i-- > 0;) s += b[i];
  };
  for (const auto& v : m.vertices) {
    const auto c = z_up(v);
    if (binary_big_endian) {
      for (const float x : c) big(x);
      // The same 127 that the text form writes for red.
      s += '\x7f';
    } else {
      s += num(c[0]) + " " + num(c[1]) + " " + num(c[2]) + " 127\n";
    }
  }
  for (const auto& f : m.faces) {
    if (binary_big_endian) {
      s += '\3';
      // The header declares the indices as int, so they are written as signed 32-bit values after
      // the one-byte corner count.
      for (const std::uint32_t v : f) big(static_cast<std::int32_t>(v));
    } else {
      s += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
    }
  }
  return s;
}

// Quads where two triangles make one, to cover the fan; negative indices
// on every other face.
inline std::string obj(const Model& m) {
  std::string s = "# test\no sphere\n";
  for (const auto& v : m.vertices) s += "v " + num(v[0]) + " " + num(v[1]) + " " + num(v[2]) + "\nvn 0 0 1\n";
  // Signed, because v - n below has to come out negative.
  const auto n = static_cast<long>(m.vertices.size());
  for (std::size_t i = 0; i < m.faces.size(); ++i) {
    const auto& f = m.faces[i];
    s += "f";
    // OBJ counts from 1, and negative numbers count back from the last vertex. In a box of 8,
    // vertex 0 is written as 1//1 on even faces, with the first normal, and as -8 on odd ones.
    for (const std::uint32_t v : f)
      s += " " + (i % 2 ? std::to_string(static_cast<long>(v) - n) : std::to_string(v + 1) + "//1");
    s += "\n";
  }
  return s;
}

// Three bytes become four characters of six bits each, and a short rest is padded with '='. The
// byte "M" alone gives "TQ==", and "Ma" gives "TWE=".
inline std::string base64(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // The casts keep bytes from 128 up from turning negative and spilling over the others.
    const unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                       static_cast<unsigned char>(in[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += t[v >> k & 63];
  }
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += t[v >> 18 & 63];
    out += t[v >> 12 & 63];
    out += i + 1 < in.size() ? t[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// The buffer of a glTF file: the positions, then the indices.
inline std::string gltf_buffer(const Model& m) {
  std::string b;
  for (const auto& v : m.vertices)
    for (const float c : v) put<float>(b, c);
  for (const auto& f : m.faces)
    for (const std::uint32_t v : f) put<std::uint32_t>(b, v);
  return b;
}

// The model is put in a node that moves it by +5 in x under a parent
// that moves it back, to cover the node tree.
inline std::string gltf_json(const Model& m, const std::string& uri) {
  // Both sizes are 12 bytes an entry: three floats to a vertex, three 32-bit indices to a face.
  // pos is also the offset at which the indices start, so it must agree with the order in
  // gltf_buffer.
  const std::size_t pos = m.vertices.size() * 12, idx = m.faces.size() * 12;
  // The matrix is stored by columns, so the 5 in its thirteenth place is the move in x. uri is
  // pasted in as it stands and must be empty or end with its own comma.
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
         R"("nodes":[{"translation":[-5,0,0],"children":[1]},{"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1],"mesh":0}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" +
         std::to_string(m.vertices.size()) +
         R"(,"type":"VEC3"},{"bufferView":1,"componentType":5125,"count":)" +
         std::to_string(m.faces.size() * 3) +
         R"(,"type":"SCALAR"}],"bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(pos) +
         R"(},{"buffer":0,"byteOffset":)" + std::to_string(pos) + R"(,"byteLength":)" + std::to_string(idx) +
         R"(}],"buffers":[{)" + uri + R"("byteLength":)" + std::to_string(pos + idx) + "}]}";
}

inline std::string gltf_embedded(const Model& m) {
  return gltf_json(m, R"("uri":"data:application/octet-stream;base64,)" + base64(gltf_buffer(m)) + R"(",)");
}

inline std::string glb(const Model& m) {
  // Chunks must end on a multiple of 4, so the JSON is padded with spaces, and this comes before
  // any length is written. The binary part holds only 4-byte values and needs no padding.
  std::string json = gltf_json(m, "");
  while (json.size() % 4) json += ' ';
  const std::string bin = gltf_buffer(m);
  std::string s;
  put<std::uint32_t>(s, 0x46546C67);
  put<std::uint32_t>(s, 2);
  // The length of the whole file: 12 bytes of header, then 8 in front of each of the two chunks,
  // and the chunks themselves.
  put<std::uint32_t>(s, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  put<std::uint32_t>(s, static_cast<std::uint32_t>(json.size()));
  put<std::uint32_t>(s, 0x4E4F534A);
  s += json;
  put<std::uint32_t>(s, static_cast<std::uint32_t>(bin.size()));
  put<std::uint32_t>(s, 0x004E4942);
  return s + bin;
}

}  // namespace modeltest
