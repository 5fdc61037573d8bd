// The static tessaro-rds and its dynamic twin: classic stereograms are made
// by a program that loads no libraries at start; everything else by the
// twin, or, where the twin is missing, by the static program itself
// without what it would have loaded.
#include <elf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rds_fixtures.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// Whether the ELF program names an interpreter (the dynamic loader).
bool names_interpreter(const fs::path& program) {
  std::ifstream in(program, std::ios::binary);
  Elf64_Ehdr header{};
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  EXPECT_TRUE(in && header.e_ident[EI_CLASS] == ELFCLASS64) << program;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr ph{};
    in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof ph));
    in.read(reinterpret_cast<char*>(&ph), sizeof ph);
    if (in && ph.p_type == PT_INTERP) return true;
  }
  return false;
}

const fs::path kBuild = TESSARO_BINARY_DIR;

bool twin_built() {
  return fs::exists(kBuild / "tessaro-rds-dynamic");
}

support::RunResult run(const fs::path& program, const support::TempDir& dir,
                       const std::vector<std::string>& args) {
  support::RunOptions o;
  o.binary = program.string();
  o.args = args;
  o.cwd = dir.path();
  return support::run_program(o);
}

}  // namespace

TEST(RdsDynamicTwin, TheClassicProgramLoadsNoLibrariesAndItsTwinCan) {
  if (!twin_built()) GTEST_SKIP() << "no twin in this build (sanitizers, or no static libraries)";
  EXPECT_FALSE(names_interpreter(kBuild / "tessaro-rds"));
  EXPECT_TRUE(names_interpreter(kBuild / "tessaro-rds-dynamic"));
}

// The same files from the program with its twin and from a copy of the
// program alone: classic and free-size stereograms alike; a video then
// cannot be made, and the message says why.
TEST(RdsDynamicTwin, WithoutItsTwinTheProgramMakesStillsAndSaysWhyNoVideo) {
  if (!twin_built()) GTEST_SKIP() << "no twin in this build (sanitizers, or no static libraries)";
  support::TempDir dir;
  dir.write("d.tga", rdstest::grey_tga());
  fs::create_directory(dir / "alone");
  fs::copy_file(kBuild / "tessaro-rds", dir / "alone/tessaro-rds");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"d.tga", "-"}, std::vector<std::string>{"--size=200x120", "d.tga", "-"}}) {
    const auto paired = run(kBuild / "tessaro-rds", dir, args);
    const auto alone = run(dir / "alone/tessaro-rds", dir, args);
    ASSERT_EQ(paired.exit_status, 0) << support::describe(paired);
    ASSERT_EQ(alone.exit_status, 0) << support::describe(alone);
    EXPECT_TRUE(paired.out == alone.out) << args[0];
    EXPECT_GT(paired.out.size(), 1000u);
  }
  dir.write("f0.tga", rdstest::grey_tga());
  dir.write("f1.tga", rdstest::grey_tga());
  const auto video = run(dir / "alone/tessaro-rds", dir, {"f%d.tga", "o.gif"});
  EXPECT_NE(video.exit_status, 0) << support::describe(video);
  EXPECT_NE(video.err.find("statically linked and tessaro-rds-dynamic is not installed"), std::string::npos)
      << video.err;
  EXPECT_FALSE(dir.exists("o.gif"));
  const auto paired = run(kBuild / "tessaro-rds", dir, {"f%d.tga", "o.gif"});
  EXPECT_EQ(paired.exit_status, 0) << support::describe(paired);
}
