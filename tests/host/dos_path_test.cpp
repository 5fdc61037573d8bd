// DOS-style names of the program mapped onto the host's files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/case_name.h"
#include "support/run.h"

namespace {

class DosPath : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_.write("Paint/depth.tga", "x");
    dir_.write("Paint/Sub/DEPTH.TGA", "x");
    dir_.write("Paint/Sub/depth.tga", "x");
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  support::TempDir dir_;
  std::filesystem::path old_;
};

struct PathCase {
  const char* dos;
  const char* host;  // relative to the temp dir; "@" stands for its absolute path
};

class DosPathTable : public DosPath, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DosPathTable, MapsComponentsWithoutRegardToCase) {
  std::string want = GetParam().host;
  if (want[0] == '@') want = dir_.path().string() + want.substr(1);
  std::string dos = GetParam().dos;
  if (dos[0] == '@') {
    std::string abs = dir_.path().string();
    for (char& c : abs) c = c == '/' ? '\\' : c;
    dos = abs + dos.substr(1);
  }
  EXPECT_EQ(host::map_dos_path(dos.c_str()), want) << dos;
}

INSTANTIATE_TEST_SUITE_P(Table, DosPathTable,
                         ::testing::Values(PathCase{"PAINT\\DEPTH.TGA", "Paint/depth.tga"},
                                           PathCase{"paint\\depth.tga", "Paint/depth.tga"},
                                           // An exact match wins over one that differs in case.
                                           PathCase{"PAINT\\SUB\\depth.tga", "Paint/Sub/depth.tga"},
                                           PathCase{"PAINT\\SUB\\DEPTH.TGA", "Paint/Sub/DEPTH.TGA"},
                                           // A new file keeps the name as written.
                                           PathCase{"PAINT\\NEW.TGA", "Paint/NEW.TGA"},
                                           PathCase{"NODIR\\PAINT\\X.TGA", "NODIR/PAINT/X.TGA"},
                                           PathCase{"@\\PAINT\\DEPTH.TGA", "@/Paint/depth.tga"},
                                           PathCase{"PAINT\\\\DEPTH.TGA", "Paint/depth.tga"},
                                           PathCase{"..\\X", "../X"},
                                           PathCase{"PAINT\\..\\PAINT", "Paint/../Paint"},
                                           PathCase{"RDS_SWAP.DAT", "RDS_SWAP.DAT"}),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                           return support::case_name(info.index, info.param.dos);
                         });

// Names that differ only in case: without an exact match, the same one is
// taken whatever order the files were made in (and the directory lists
// them in): the first in byte order. tmpfs lists a directory in the order
// its files were made, so the test makes them there when it can.
TEST(DosPathCase, TheSameFileEveryTimeWithoutAnExactMatch) {
  const std::vector<std::string> names = {"depth.tga", "Depth.tga", "dEPTH.TGA", "DePtH.tGa"};
  std::vector<std::size_t> order = {0, 1, 2, 3};
  support::TempDir fallback;
  char shm[] = "/dev/shm/tessaro-case-XXXXXX";
  const std::filesystem::path root = mkdtemp(shm) ? std::filesystem::path(shm) : fallback.path();
  int runs = 0;
  do {
    const std::filesystem::path dir = root / std::to_string(runs);
    std::filesystem::create_directories(dir / "Pics");
    std::filesystem::create_directories(dir / "pics");  // a directory that differs only in case too
    for (std::size_t i : order) std::ofstream(dir / "Pics" / names[i]) << names[i];
    const std::string base = dir.string() + "/";
    std::string dos = base;
    for (char& c : dos) c = c == '/' ? '\\' : c;
    EXPECT_EQ(host::map_dos_path((dos + "PICS\\DEPTH.TGA").c_str()), base + "Pics/DePtH.tGa") << runs;
    EXPECT_EQ(host::map_dos_path((dos + "PICS\\dEPTH.TGA").c_str()), base + "Pics/dEPTH.TGA");  // exact
    ++runs;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(runs, 24);
  if (root != fallback.path()) std::filesystem::remove_all(root);
}

TEST(DosPathRoot, ALeadingBackslashIsTheRoot) {
  EXPECT_EQ(host::map_dos_path("\\"), "/");
  EXPECT_EQ(host::map_dos_path("\\NONAME.TGA"), "/NONAME.TGA");
  EXPECT_EQ(host::map_dos_path(""), "");
}

TEST_F(DosPath, CurrentDirectoryIsDosText) {
  std::filesystem::current_path(dir_.path() / "Paint" / "Sub");
  std::string dos;
  ASSERT_TRUE(host::current_dos_directory(dos));
  std::string want = (dir_.path() / "Paint" / "Sub").string().substr(1);
  for (char& c : want) c = c == '/' ? '\\' : c;
  EXPECT_EQ(dos, want);
  // And the program's name built from it finds the real file again.
  EXPECT_EQ(host::map_dos_path(("\\" + dos + "\\DEPTH.TGA").c_str()),
            (dir_.path() / "Paint/Sub/DEPTH.TGA").string());
}

TEST_F(DosPath, CurrentDirectoryInTheRootIsEmpty) {
  std::filesystem::current_path("/");
  std::string dos = "junk";
  ASSERT_TRUE(host::current_dos_directory(dos));
  EXPECT_EQ(dos, "");
}

}  // namespace
