// DOS-style names of the program mapped onto the host's files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
