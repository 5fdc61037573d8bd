// An output that is one of the run's inputs: the command line is refused
// with status 1 before anything is read or written, whichever way the
// two names reach the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rds_fixtures.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

struct Clash {
  const char* name;
  std::vector<std::string> args;  // run in a directory holding the files below
  const char* kept;               // the input that must survive
};

// d.tga and x.tga (depth maps), p.tga (a picture), sd/x.tga, and links.
void make_files(const support::TempDir& dir) {
  dir.write("d.tga", rdstest::grey_tga());
  dir.write("x.tga", rdstest::grey_tga());
  dir.write("p.tga", rdstest::color_tga());
  fs::create_directory(dir / "sd");
  dir.write("sd/x.tga", rdstest::grey_tga(false));
  fs::create_symlink("d.tga", dir / "soft.tga");
  fs::create_hard_link(dir / "d.tga", dir / "hard.tga");
  fs::create_hard_link(dir / "d.tga", dir / "hard.png");
  fs::create_directory_symlink("sd", dir / "sdlink");
}

class RdsOutputClash : public testing::TestWithParam<Clash> {};

TEST_P(RdsOutputClash, IsRefusedAndNothingIsTouched) {
  support::TempDir dir;
  make_files(dir);
  const std::string before = dir.read(GetParam().kept);
  std::vector<std::string> listing_before;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) listing_before.push_back(e.path());

  // Through a shell, so that a case may send standard output somewhere.
  std::string args;
  for (const std::string& a : GetParam().args) args += " " + a;
  const auto r = support::run_rds_in_shell(dir, "", args);

  EXPECT_EQ(r.exit_status, 1) << support::describe(r);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find(fs::path(GetParam().kept).filename().string()), std::string::npos) << r.err;
  EXPECT_TRUE(dir.read(GetParam().kept) == before) << GetParam().kept << " was changed";
  std::vector<std::string> listing_after;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) listing_after.push_back(e.path());
  EXPECT_EQ(listing_after, listing_before) << "a file was made or removed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RdsOutputClash,
    testing::Values(
        Clash{"SameName", {"--size=300x100", "d.tga", "d.tga"}, "d.tga"},
        Clash{"SameNameClassic", {"d.tga", "d.tga"}, "d.tga"},
        Clash{"DotSlash", {"d.tga", "./d.tga"}, "d.tga"},
        Clash{"ThroughADirectory", {"d.tga", "sd/../d.tga"}, "d.tga"},
        Clash{"AbsolutePath", {"d.tga", "\"$PWD/d.tga\""}, "d.tga"},
        Clash{"SymbolicLink", {"--size=300x100", "d.tga", "soft.tga"}, "d.tga"},
        Clash{"HardLink", {"d.tga", "hard.tga"}, "d.tga"},
        Clash{"OutputDirectory", {"--size=300x100", "d.tga", "sd/x.tga", "-o", "sd"}, "sd/x.tga"},
        Clash{"OutputDirectoryClassic", {"sd/x.tga", "-o", "sd"}, "sd/x.tga"},
        Clash{"OutputDirectoryByLink", {"sd/x.tga", "-o", "sdlink/"}, "sd/x.tga"},
        Clash{"Pattern", {"--pattern=p.tga", "d.tga", "p.tga"}, "p.tga"},
        Clash{"Texture", {"--texture=p.tga", "d.tga", "p.tga"}, "p.tga"},
        Clash{"PatternInDirectory", {"--pattern=sd/x.tga", "x.tga", "-o", "sd"}, "sd/x.tga"},
        Clash{"DepthMapFile", {"--depth-map=d.tga", "d.tga", "out.tga"}, "d.tga"},
        Clash{"DepthMapFreeSize", {"--size=300x100", "--depth-map=hard.png", "d.tga", "o.tga"}, "d.tga"},
        Clash{"Reveal", {"--reveal", "d.tga", "./d.tga"}, "d.tga"},
        Clash{"StandardOutputAppended", {"d.tga", "-", ">>d.tga"}, "d.tga"},
        Clash{"StandardInput", {"-", "d.tga", "<d.tga"}, "d.tga"}),
    [](const testing::TestParamInfo<Clash>& info) { return std::string(info.param.name); });

}  // namespace
