// The work file: a file of this run alone, with no name another process
// could open, truncate or remove.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/run.h"
#include "workspace/globals.h"
#include "workspace/swap.h"

namespace {

class WorkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    // openswapfile takes no path, so the tests steer it through the current directory.
    std::filesystem::current_path(dir_.path());
  }
  // Runs before dir_ is destroyed, so the process is not left inside a removed directory.
  void TearDown() override { std::filesystem::current_path(old_); }
  support::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(WorkFile, IsNewPrivateAndNamelessAndEachRunHasItsOwn) {
  // A planted file under the old name is neither used nor touched.
  dir_.write("RDS_SWAP.DAT", "keep");
  std::FILE* one = tessaro::openswapfile();
  std::FILE* two = tessaro::openswapfile();
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  struct stat st {};
  // Queries the open descriptor, as a nameless file has no path to look up.
  ASSERT_EQ(fstat(fileno(one), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_nlink, 0u) << "the work file still has a name";
  // The single entry is the planted file; neither open stream added one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
  EXPECT_EQ(dir_.read("RDS_SWAP.DAT"), "keep");

  ASSERT_GE(std::fputs("first", one), 0);
  // Pushes the five buffered bytes out to the file; if both streams shared it, the end of two
  // would be at 5, not 0.
  std::fflush(one);
  ASSERT_EQ(std::fseek(two, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(two), 0) << "two runs share a file";
  std::fclose(one);
  // closeswapfile works on this global, so the stream is handed over here and must not be closed
  // again.
  tessaro::swpfle = two;
  tessaro::closeswapfile();
  EXPECT_EQ(tessaro::swpfle, nullptr);
}

TEST_F(WorkFile, CannotBeMadeInADirectoryThatTakesNoFiles) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  chmod(dir_.path().c_str(), 0500);
  std::FILE* f = tessaro::openswapfile();
  // Write permission returns before the check, so the directory can be cleaned up even when the
  // test fails.
  chmod(dir_.path().c_str(), 0700);
  EXPECT_EQ(f, nullptr);
  if (f != nullptr) std::fclose(f);
}

}  // namespace
