/*
 * Checks safe_write_file from outside, by its result code, the contents left under the name and
 * the directory listing, which would betray a forgotten temporary. The failure cases also require
 * the earlier file to be intact. The last test calls safe_write and safe_commit directly on a
 * stream it opened itself.
 */
#include "targa/safe_write.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/run.h"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// Nothing but the files the test itself put there.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(SafeWrite, CreatesAndReplacesLeavingNoTemporary) {
  support::TempDir dir;
  const std::string path = (dir / "A.TGA").string();
  EXPECT_EQ(safe_write_file(path.c_str(), "first", 5), kSaveOk);
  EXPECT_EQ(dir.read("A.TGA"), "first");
  // Shorter than the first contents on purpose: overwriting in place without truncating would
  // leave "2ndst".
  EXPECT_EQ(safe_write_file(path.c_str(), "2nd", 3), kSaveOk);
  EXPECT_EQ(dir.read("A.TGA"), "2nd");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"A.TGA"});
}

TEST(SafeWrite, KeepsPermissionsOfTheReplacedFile) {
  support::TempDir dir;
  const fs::path p = dir.write("P.TGA", "old");
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so
  // permissions that were not carried over show up.
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(safe_write_file(p.c_str(), "new", 3), kSaveOk);
  EXPECT_EQ(fs::status(p).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(SafeWrite, WritesThroughASymbolicLink) {
  support::TempDir dir;
  const fs::path target = dir.write("REAL.TGA", "old");
  fs::create_symlink(target, dir / "LINK.TGA");
  EXPECT_EQ(safe_write_file((dir / "LINK.TGA").c_str(), "new", 3), kSaveOk);
  // Renaming a new file over the link would turn it into a regular file and leave REAL.TGA old.
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.TGA"));
  EXPECT_EQ(dir.read("REAL.TGA"), "new");
}

TEST(SafeWrite, PlacesThatCannotBeWrittenAreReportedAsNotOpened) {
  support::TempDir dir;
  fs::create_directory(dir / "D.TGA");
  const fs::path ro = dir.write("RO.TGA", "keep");
  fs::permissions(ro, fs::perms::owner_read);
  struct Case {
    // In order: a missing directory, a name that is itself a directory, a read-only file and an
    // empty path.
    fs::path path;
  } cases[] = {{dir / "NODIR" / "X.TGA"}, {dir / "D.TGA"}, {ro}, {""}};
  for (const Case& c : cases) {
    if (c.path == ro && geteuid() == 0) continue;  // root may write it anyway
    EXPECT_EQ(safe_write_file(c.path.c_str(), "x", 1), kSaveCannotOpen) << c.path;
  }
  EXPECT_EQ(dir.read("RO.TGA"), "keep");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"D.TGA", "RO.TGA"}));
}

TEST(SafeWrite, FileSizeLimitIsAFailureAndTheOldFileSurvives) {
  support::TempDir dir;
  const fs::path p = dir.write("BIG.TGA", "previous contents");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, because an unprivileged process may raise it again up to the
  // hard one. Writing past it also raises SIGXFSZ, which ends the process unless it is ignored or
  // handled.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(100000, 'x');
  const int result = safe_write_file(p.c_str(), big.data(), big.size());
  // Restored before the first EXPECT, so that files written by the test run itself are not held to
  // 1000 bytes.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(result, kSaveWriteFailed);
  EXPECT_EQ(dir.read("BIG.TGA"), "previous contents");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"BIG.TGA"});
}

TEST(SafeWrite, FullDiskIsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A stream on /dev/full fails like a full disk; the temporary name sits in
  // /dev, where we may not create files, so drive the pieces by hand.
  SafeFile f;
  f.stream = std::fopen("/dev/full", "wb");
  ASSERT_NE(f.stream, nullptr);
  const std::string data(100000, 'x');
  // The result is not checked here: stdio buffers, so an error may surface only at a flush or
  // close, and safe_commit has to report it in either case.
  safe_write(f, data.data(), data.size());
  EXPECT_FALSE(safe_commit(f));
  // The stream must be given up even when the commit fails, which is why the test does not close
  // it.
  EXPECT_EQ(f.stream, nullptr);
}
