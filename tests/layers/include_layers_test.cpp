// Every #include of the tree follows the layer table, and the check itself
// catches a layer that reaches up.
#include "include_layers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/case_name.h"
#include "support/run.h"

namespace {

const std::filesystem::path kRoot = TESSARO_SOURCE_DIR;

// A missing file gives empty text, which parses to a table without layers; the first assertion of
// the tree test relies on that.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One indented line for each finding, used as the message of a failed check.
std::string report(const std::vector<layers::Finding>& findings) {
  std::string s;
  for (const auto& f : findings) s += "  " + f.where + ": " + f.what + "\n";
  return s;
}

// Runs on the real sources. An empty table stops the test at once, since otherwise every file
// would be reported as held by no layer. The later checks only add failures, so one run shows all
// mistakes of the table and of the tree.
TEST(IncludeLayers, TheTreeFollowsTheTable) {
  const layers::Table table = layers::parse_table(read_file(kRoot / "tests/layers/layers.txt"));
  ASSERT_FALSE(table.layers.empty()) << "tests/layers/layers.txt is missing or empty";
  for (const auto& e : table.errors) ADD_FAILURE() << "layers.txt: " << e;
  for (const auto& folder : layers::unlisted_src_folders(kRoot, table))
    ADD_FAILURE() << folder << " is in no layer of tests/layers/layers.txt";
  // Folders that do not exist are skipped by the check, so a tree without one of these still
  // passes.
  const auto findings = layers::check_tree(kRoot, table, {"src", "fuzz", "bench"});
  EXPECT_TRUE(findings.empty()) << findings.size() << " includes break the layer table:\n"
                                << report(findings);
}

// A small tree of three layers and a backend, and one file added to it.
constexpr const char* kTable = R"(
layer geometry : src/geometry/ :
layer host     : src/host/ : geometry
layer backend  : src/host/sdl_ : host geometry
layer screen   : src/screen/ : host geometry
generated version.h geometry
)";

// One file added to the small tree. An empty finding means that the include is allowed.
struct Case {
  const char* name;
  const char* file;      // added to the tree
  const char* includes;  // what it includes
  const char* finding;   // expected in the report; "" for none
};

class SmallTree : public ::testing::TestWithParam<Case> {};

// The four files written first keep to the table, so whatever is reported comes from the added
// one.
TEST_P(SmallTree, ReportsWhatBreaksTheTable) {
  const Case& c = GetParam();
  support::TempDir dir;
  dir.write("src/geometry/geometry.h", "#pragma once\n");
  dir.write("src/host/host.h", "#include \"geometry/geometry.h\"\n");
  dir.write("src/screen/device.h", "#include \"host/host.h\"\n#include <vector>\n");
  dir.write("src/host/sdl_window.h", "#include \"host/host.h\"\n");
  dir.write(c.file, std::string("// added\n#include \"") + c.includes + "\"\n");
  const layers::Table table = layers::parse_table(kTable);
  ASSERT_TRUE(table.errors.empty()) << table.errors.front();

  const auto findings = layers::check_tree(dir.path(), table, {"src"});
  if (*c.finding == '\0') {
    EXPECT_TRUE(findings.empty()) << report(findings);
  } else {
    // Must stop here when the count is wrong, because the first element is read next.
    ASSERT_EQ(findings.size(), 1u) << report(findings);
    EXPECT_EQ(findings[0].where, std::string(c.file) + ":2");
    EXPECT_EQ(findings[0].what, c.finding);
  }
}

// BackendBelowTheDevice depends on the longest prefix: src/host/sdl_window.cpp also matches
// src/host/, yet must be named as backend. GeneratedHeader has no version.h on disk, so it is
// found through the generated line, in geometry, which host may include.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmallTree,
    ::testing::Values(Case{"DownIsAllowed", "src/screen/lines.cpp", "geometry/geometry.h", ""},
                      Case{"OwnLayer", "src/host/keys.cpp", "host/host.h", ""},
                      Case{"BesideTheFile", "src/host/keys.cpp", "host.h", ""},
                      Case{"RelativePath", "src/screen/fills.cpp", "../host/host.h", ""},
                      Case{"GeneratedHeader", "src/host/title.cpp", "version.h", ""},
                      Case{"UpIsReported", "src/host/frame.cpp", "screen/device.h",
                           "host includes \"screen/device.h\" of layer screen"},
                      Case{"UpByRelativePath", "src/geometry/more.h", "../host/host.h",
                           "geometry includes \"../host/host.h\" of layer host"},
                      Case{"HostDoesNotReachItsBackend", "src/host/host.cpp", "host/sdl_window.h",
                           "host includes \"host/sdl_window.h\" of layer backend"},
                      Case{"BackendBelowTheDevice", "src/host/sdl_window.cpp", "screen/device.h",
                           "backend includes \"screen/device.h\" of layer screen"},
                      Case{"MissingFile", "src/screen/text.cpp", "screen/nowhere.h",
                           "includes \"screen/nowhere.h\", which is no file of the tree"}),
    [](const auto& info) { return support::case_name(info.index, info.param.name); });

// The include inside thing.cpp is not judged, so there is one finding, and its place has no line
// number. The folder is also listed as unnamed, while src/geometry/ is not.
TEST(IncludeLayers, AFileOfNoLayerIsReported) {
  support::TempDir dir;
  dir.write("src/geometry/geometry.h", "#pragma once\n");
  dir.write("src/extra/thing.cpp", "#include \"geometry/geometry.h\"\n");
  const layers::Table table = layers::parse_table(kTable);
  const auto findings = layers::check_tree(dir.path(), table, {"src"});
  ASSERT_EQ(findings.size(), 1u) << report(findings);
  EXPECT_EQ(findings[0].where, "src/extra/thing.cpp");
  EXPECT_EQ(layers::unlisted_src_folders(dir.path(), table), std::vector<std::string>{"src/extra/"});
}

TEST(IncludeLayers, TableMistakesAreReported) {
  const layers::Table t = layers::parse_table(
      "layer a : src/a/ : b\n"
      "layer a : src/c/ :\n"
      "layer d src/d/\n"
      "generated x.h e\n"
      "stray words\n");
  std::string all;
  for (const auto& e : t.errors) all += e + "\n";
  // Twice named, no files, an unknown layer included, a generated header
  // in an unknown layer, a stray line.
  EXPECT_EQ(t.errors.size(), 5u) << all;
}

}  // namespace
