/*
 * Checks models::read_model_bytes from both sides: good files must give back the mesh that was
 * written, and broken ones must be refused with a particular message. Each suite is driven by a
 * table whose rows hold a format and either a writer or ready-made bytes, and both pass those
 * bytes through read(). The good files are made in memory from a modeltest::Model, so the expected
 * triangles come from the same object. Most of the broken ones are a small valid file with one
 * count, index or string changed, or a few hand-written lines.
 */
#include "models/model_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "models/model_files.h"

namespace {

using models::ModelFormat;
using modeltest::Model;

// The mesh may go on pointing into `bytes`, so the string has to outlive the result. A temporary
// would bind to this reference and be gone before the triangles are read.
base::Result<std::unique_ptr<models::Mesh>> read(ModelFormat f, const std::string& bytes) {
  return models::read_model_bytes(f, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

struct Written {
  const char* name;
  ModelFormat format;
  // A plain function pointer, which a lambda without captures converts to. The lambdas in the
  // table fix the extra argument of writers that take more than the model.
  std::string (*write)(const Model&);
  models::UpAxis up;
};

// Both STL rows pass the same kStl, and both PLY rows the same kPly, so the reader has to tell the
// encodings apart from the bytes alone.
const Written kFormats[] = {
    {"BinaryStl", ModelFormat::kStl, [](const Model& m) { return modeltest::binary_stl(m); },
     models::UpAxis::kZ},
    {"AsciiStl", ModelFormat::kStl, modeltest::ascii_stl, models::UpAxis::kZ},
    {"AsciiPly", ModelFormat::kPly, [](const Model& m) { return modeltest::ply(m, false); },
     models::UpAxis::kZ},
    {"BigEndianPly", ModelFormat::kPly, [](const Model& m) { return modeltest::ply(m, true); },
     models::UpAxis::kZ},
    {"Obj", ModelFormat::kObj, modeltest::obj, models::UpAxis::kY},
    {"Gltf", ModelFormat::kGltf, modeltest::gltf_embedded, models::UpAxis::kY},
    {"Glb", ModelFormat::kGlb, modeltest::glb, models::UpAxis::kY},
};

class EveryFormat : public testing::TestWithParam<Written> {};

// Each reader gives the model's own triangles, corner for corner, in the
// file's axes, and says its format's up axis.
TEST_P(EveryFormat, GivesTheTrianglesWritten) {
  const Model m = modeltest::sphere(12, 6);
  const std::string bytes = GetParam().write(m);  // a binary STL mesh reads them in place
  auto mesh = read(GetParam().format, bytes);
  ASSERT_TRUE(mesh.ok()) << mesh.error().message();
  // Must stop the test on a mismatch, since the call below asks for exactly m.faces.size()
  // triangles.
  ASSERT_EQ((*mesh)->triangle_count(), m.faces.size());
  EXPECT_EQ((*mesh)->up, GetParam().up);
  std::vector<models::Triangle> t(m.faces.size());
  (*mesh)->triangles(0, t.size(), t.data());
  for (std::size_t i = 0; i < t.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      // A copy, because the model itself is Y up and the Z-up formats need the corner turned
      // before it is compared.
      auto want = m.vertices[m.faces[i][c]];
      if (GetParam().up == models::UpAxis::kZ) want = modeltest::z_up(want);
      EXPECT_NEAR(t[i][c].x, want[0], 1e-6) << i;
      EXPECT_NEAR(t[i][c].y, want[1], 1e-6) << i;
      EXPECT_NEAR(t[i][c].z, want[2], 1e-6) << i;
    }
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Models, EveryFormat, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

struct Hostile {
  const char* name;
  ModelFormat format;
  // Held as a std::string because binary cases contain zero bytes, which a C string would end at.
  std::string bytes;
  const char* message;  // part of the one line said
};

// The box has 12 triangles, so a claim of 13 is one record more than the data holds.
std::string stl_claiming(std::uint32_t count) {
  return modeltest::binary_stl(modeltest::box({0, 0, 0}, {1, 1, 1}), count);
}

// `body` must end in a newline, as end_header follows directly. Data can be appended to the
// result: the bytes ff ff ff 7f read little endian as a list of 2147483647 entries, with none
// behind it.
std::string ply_header(const std::string& body) {
  return "ply\nformat binary_little_endian 1.0\n" + body + "end_header\n";
}

// nested(3) gives "[[[]]]". The brackets balance, so depth is the only thing to object to.
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

// Changes the first match only. The text must occur in the file: otherwise find gives npos and
// replace throws std::out_of_range.
std::string gltf_with(const std::string& replace_what, const std::string& with) {
  std::string s = modeltest::gltf_embedded(modeltest::box({0, 0, 0}, {1, 1, 1}));
  s.replace(s.find(replace_what), replace_what.size(), with);
  return s;
}

class HostileModel : public testing::TestWithParam<Hostile> {};

// Damaged and hostile files are refused with one line naming the fault,
// before anything large is allocated (the claimed counts here would take
// gigabytes).
TEST_P(HostileModel, IsRefusedWithItsReason) {
  auto mesh = read(GetParam().format, GetParam().bytes);
  // Stops here if the file was accepted, because the checks below read the error.
  ASSERT_FALSE(mesh.ok());
  EXPECT_NE(mesh.error().message().find(GetParam().message), std::string::npos) << mesh.error().message();
  EXPECT_EQ(mesh.error().message().find('\n'), std::string::npos);
}

// Literals with zero bytes are given their length, such as 26 for the GLB whose length field says
// 4, less than its own 12-byte header. OBJ indices count from 1, so both 0 and 4 of 3 are refused.
// An element without properties takes no bytes, so the 1000000000000 of them fit in an empty file
// and the error comes from the vertex after them.
INSTANTIATE_TEST_SUITE_P(
    Models, HostileModel,
    testing::Values(
        Hostile{"StlOverTheTriangleLimit", ModelFormat::kStl, stl_claiming(60'000'000), "too many triangles"},
        Hostile{"StlTruncated", ModelFormat::kStl, stl_claiming(13), "truncated binary STL"},
        Hostile{"AsciiStlShortVertex", ModelFormat::kStl, "solid x\nfacet\nouter loop\nvertex 1 2\n",
                "three numbers"},
        Hostile{"AsciiStlTwoCornerFacet", ModelFormat::kStl,
                "solid x\nfacet\nvertex 1 2 3\nvertex 1 2 3\nendfacet\n", "without three vertices"},
        Hostile{
            "PlyVertexCountPastTheEnd", ModelFormat::kPly,
            ply_header("element vertex 4000000000\nproperty float x\nproperty float y\nproperty float z\n"),
            "runs past the end"},
        Hostile{"PlyFaceIndexOutOfRange", ModelFormat::kPly,
                "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float "
                "z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 "
                "0\n3 0 1 "
                "7\n",
                "names vertex 7 of 3"},
        Hostile{
            "PlyListPastTheEnd", ModelFormat::kPly,
            ply_header("element vertex 0\nproperty float x\nproperty float y\nproperty float z\nelement face "
                       "1\nproperty list uint int vertex_indices\n") +
                std::string("\xff\xff\xff\x7f", 4),
            "past the end"},
        Hostile{"PlyWithoutEndHeader", ModelFormat::kPly, "ply\nformat ascii 1.0\n", "no end_header"},
        Hostile{"ObjIndexBeyondVertices", ModelFormat::kObj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n",
                "line 4: a face names vertex '4' of 3"},
        Hostile{"ObjIndexZero", ModelFormat::kObj, "v 0 0 0\nf 0 1 1\n", "vertex '0'"},
        Hostile{"GltfNestedTooDeeply", ModelFormat::kGltf, nested(100000), "nested too deeply"},
        Hostile{"GltfAccessorPastItsView", ModelFormat::kGltf, gltf_with(R"("count":8,)", R"("count":9,)"),
                "accessor 0 runs past its buffer view"},
        Hostile{"GltfIndexBeyondPositions", ModelFormat::kGltf,
                [] {
                  Model m = modeltest::box({0, 0, 0}, {1, 1, 1});
                  // The box has 8 positions, so 99 names none of them. Changing the model before
                  // it is written keeps the rest of the file consistent, leaving the index value
                  // as the fault.
                  m.faces[3][1] = 99;
                  return modeltest::gltf_embedded(m);
                }(),
                "an index beyond the positions"},
        Hostile{"GltfNodeLoop", ModelFormat::kGltf, gltf_with(R"("children":[1])", R"("children":[0])"),
                "nested too deeply (or in a loop)"},
        Hostile{"GltfBufferOutsideItsFolder", ModelFormat::kGltf,
                gltf_with("data:application/octet-stream;base64,", "../../secret.bin#"), "not a file beside"},
        Hostile{"GlbLengthShorterThanItsHeader", ModelFormat::kGlb,
                std::string("glTF\2\0\0\0\x04\0\0\0\xf0\xff\xff\xffJSON{\"a\":\"", 26),
                "shorter than its header"},
        Hostile{"PlyManyElementsOfNothing", ModelFormat::kPly,
                ply_header("element nothing 1000000000000\nelement vertex 1\nproperty float x\n"),
                "runs past the end"},
        Hostile{"GlbWithoutJsonChunk", ModelFormat::kGlb,
                std::string("glTF\2\0\0\0\x20\0\0\0\4\0\0\0BIN\0    ", 24), "no JSON chunk"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
