/*
 * Checks that a file is replaced whole or not at all: the new content goes to a temporary file
 * that takes over the name on commit, and a failure or signal before that leaves the old file and
 * no temporary. Most tests use safe_write_file, which does everything in one call. Others drive
 * the open, write and commit steps on a SafeFile themselves, to stop or fail in between. Listing
 * the directory afterwards is what reveals a leftover temporary.
 */
#include "base/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/flush_choice.h"
#include "support/run.h"

using namespace base;
namespace fs = std::filesystem;

namespace {

// Nothing but the files the test itself put there.
std::vector<std::string> names_in(const fs::path& dir) {
  // A directory iterator gives no fixed order, so the names are sorted to compare with a literal
  // list.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The pages of a file that are not on the disk yet: those still in memory
// once the clean ones are dropped (dirty pages, or pages still being
// written, stay).
long unwritten_pages(const fs::path& path) {
  // Each failure returns -1, so a test expecting 0 cannot pass because the measurement failed. An
  // empty file gives -1 too, as mmap refuses a length of zero.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  fstat(fd, &st);
  // Offset 0 with length 0 means the whole file.
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  const long page = sysconf(_SC_PAGESIZE);
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return -1;
  // mincore fills in one byte per page, so the size is rounded up: 1 MiB in pages of 4096 bytes
  // needs 256 entries. Only the lowest bit of each says whether the page is in memory.
  std::vector<unsigned char> resident((size + page - 1) / page);
  const bool known = mincore(map, size, resident.data()) == 0;
  munmap(map, size);
  if (!known) return -1;
  return std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
}

}  // namespace

TEST(SafeWrite, CreatesAndReplacesLeavingNoTemporary) {
  support::TempDir dir;
  const std::string path = (dir / "A.TGA").string();
  EXPECT_TRUE(safe_write_file(path, "first", 5));
  EXPECT_EQ(dir.read("A.TGA"), "first");
  // The second content is shorter on purpose: writing over the old bytes without truncating would
  // leave "2ndst".
  EXPECT_TRUE(safe_write_file(path, "2nd", 3));
  EXPECT_EQ(dir.read("A.TGA"), "2nd");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"A.TGA"});
}

// A crash after the rename must find the whole new file where the old one
// was: a replacement is on the disk once it is committed.
TEST(SafeWrite, AReplacementIsOnTheDiskWhenCommitted) {
  support::TempDir dir;
  const fs::path p = dir.write("OLD.TGA", "an old picture");
  {
    const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // On a file system such as tmpfs the pages have no disk to go to and stay resident, so the
    // count below would mean nothing.
    const bool in_memory = choose_flush(file_system_facts(fd)) == Flush::kNone;
    close(fd);
    if (in_memory) GTEST_SKIP() << "the test directory is on a file system in memory";
  }
  const std::string picture(1 << 20, 'p');
  ASSERT_TRUE(safe_write_file(p, picture.data(), picture.size()));
  EXPECT_EQ(unwritten_pages(p), 0);
}

TEST(SafeWrite, KeepsPermissionsOfTheReplacedFile) {
  support::TempDir dir;
  const fs::path p = dir.write("P.TGA", "old");
  // A rename brings along the mode of the temporary file, so the old mode has to be carried over
  // to it.
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(safe_write_file(p, "new", 3));
  EXPECT_EQ(fs::status(p).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(SafeWrite, WritesThroughASymbolicLink) {
  support::TempDir dir;
  const fs::path target = dir.write("REAL.TGA", "old");
  fs::create_symlink(target, dir / "LINK.TGA");
  EXPECT_TRUE(safe_write_file((dir / "LINK.TGA"), "new", 3));
  // Renaming onto the link's own name would turn the link into a regular file and leave the target
  // old, so both are checked.
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.TGA"));
  EXPECT_EQ(dir.read("REAL.TGA"), "new");
}

TEST(SafeWrite, PlacesThatCannotBeWrittenAreReportedAsNotOpened) {
  support::TempDir dir;
  fs::create_directory(dir / "D.TGA");
  const fs::path ro = dir.write("RO.TGA", "keep");
  // A rename needs write permission on the directory only, so it would replace a read-only file
  // without complaint; the refusal has to come from a check of the file itself.
  fs::permissions(ro, fs::perms::owner_read);
  struct Case {
    fs::path path;
  } cases[] = {{dir / "NODIR" / "X.TGA"}, {dir / "D.TGA"}, {ro}, {""}};
  for (const Case& c : cases) {
    if (c.path == ro && geteuid() == 0) continue;  // root may write it anyway
    const auto written = safe_write_file(c.path, "x", 1);
    ASSERT_FALSE(written) << c.path;
    // A code other than 0 marks a place that could not be opened; a write that fails later carries
    // 0, as the file size limit test expects.
    EXPECT_NE(written.error().code(), 0) << written.error().message();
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
  // Only the soft limit is lowered, so the process may raise it again. Passing it also raises
  // SIGXFSZ, which ends a process by default, so a result comes back only if that signal is
  // ignored or handled.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(100000, 'x');
  const auto result = safe_write_file(p, big.data(), big.size());
  // Restored before the assertions, since a failing ASSERT returns at once and would leave the
  // limit in force for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), 0);
  EXPECT_EQ(result.error().message(), writing_failed(p));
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
  // The outcome of the write is not looked at here: an error on the stream must still surface at
  // the commit, which also closes the stream and clears the pointer when it fails.
  safe_write(f, data.data(), data.size());
  EXPECT_FALSE(safe_commit(f));
  EXPECT_EQ(f.stream, nullptr);
}

TEST(SafeWrite, EveryValidNameIsWrittenHoweverLong) {
  support::TempDir dir;
  // 255 bytes is the usual limit for a name, so near it a temporary name cannot simply be the full
  // name with something added. Each length is written twice, once as a new file and once as a
  // replacement.
  for (std::size_t length : {1u, 200u, 247u, 248u, 250u, 254u, 255u}) {
    const std::string name(length, 'N');
    const std::string path = (dir / name).string();
    EXPECT_TRUE(safe_write_file(path, "new", 3)) << length << " bytes";
    EXPECT_EQ(dir.read(name), "new") << length;
    EXPECT_TRUE(safe_write_file(path, "newer", 5)) << length << " bytes, replaced";
    EXPECT_EQ(dir.read(name), "newer") << length;
    fs::remove(dir / name);
  }
  // A long name cut for the temporary name keeps whole UTF-8 letters.
  std::string umlauts;
  while (umlauts.size() + 2 <= 255) umlauts += "\xc3\xa4";
  // The loop stops at 254 bytes, which is 127 letters of two bytes, so a cut at an odd byte would
  // split a letter.
  EXPECT_TRUE(safe_write_file((dir / umlauts), "u", 1));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{umlauts});
}

TEST(SafeWrite, SaysWhyAPlaceCannotBeWritten) {
  support::TempDir dir;
  fs::create_directory(dir / "DIR");
  dir.write("FILE", "x");
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
  struct Case {
    std::string path;
    SafeOpenProblem problem;
  } cases[] = {
      {(dir / "DIR").string(), SafeOpenProblem::kIsDirectory},
      {(dir / "DIR").string() + "/", SafeOpenProblem::kIsDirectory},
      {"/dev/null", SafeOpenProblem::kNotRegularFile},
      {(dir / "FIFO").string(), SafeOpenProblem::kNotRegularFile},
      {(dir / "MISSING" / "X.TGA").string(), SafeOpenProblem::kNoDirectory},
      {(dir / "FILE" / "X.TGA").string(), SafeOpenProblem::kNoDirectory},
      {(dir / std::string(256, 'L')).string(), SafeOpenProblem::kOther},
  };
  // The error code is the SafeOpenProblem itself. The name of 256 bytes is one over the limit and
  // falls under kOther, whose text depends on errno, so its message is not compared here.
  for (const Case& c : cases) {
    const auto written = safe_write_file(c.path, "x", 1);
    ASSERT_FALSE(written) << c.path;
    EXPECT_EQ(static_cast<SafeOpenProblem>(written.error().code()), c.problem) << written.error().message();
    if (c.problem != SafeOpenProblem::kOther) {
      EXPECT_EQ(written.error().message(),
                c.path + ": cannot write there: " + safe_open_problem_text(c.problem, 0));
    }
  }
  EXPECT_STREQ(safe_open_problem_text(SafeOpenProblem::kOther, ENAMETOOLONG), std::strerror(ENAMETOOLONG));
  // Root is not held back by permission bits, so this case would not fail for it.
  if (geteuid() != 0) {
    fs::create_directory(dir / "LOCKED");
    fs::permissions(dir / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
    const auto written = safe_write_file((dir / "LOCKED" / "X").string(), "x", 1);
    ASSERT_FALSE(written);
    EXPECT_EQ(static_cast<SafeOpenProblem>(written.error().code()), SafeOpenProblem::kNoPermission);
    fs::permissions(dir / "LOCKED", fs::perms::owner_all);
  }
}

// A command interrupted while its temporary file is open: the signal
// removes the temporary and ends the program as it would have; the old
// file is untouched.
class InterruptedWrite : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedWrite, LeavesNoTemporaryAndTheOldFile) {
  support::TempDir dir;
  const fs::path p = dir.write("OUT.TGA", "old picture");
  // The signal has to end a real process, so a child does the writing and the parent looks at what
  // is left.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    safe_remove_temporary_on_signals();
    static SafeFile f;
    // The exit codes show up in the parent's message: 10 means the open failed, 11 that the signal
    // did not end the child. _exit keeps the child from running the exit handlers it inherited
    // from the test program.
    if (!safe_open(f, p.c_str())) _exit(10);
    const std::string half(50000, 'h');
    safe_write(f, half.data(), half.size());
    // Moves the buffered bytes into the temporary file, so it has content when the signal arrives.
    std::fflush(f.stream);
    raise(GetParam());  // arrives mid-write
    _exit(11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Cleaning up and then exiting normally is not enough: the child must die of the signal itself,
  // so that whoever started it sees the interruption.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_EQ(dir.read("OUT.TGA"), "old picture");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"OUT.TGA"});
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedWrite, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST(SafeWrite, AProgramEndingMidWriteLeavesNoTemporary) {
  support::TempDir dir;
  const fs::path p = dir.write("OUT.TGA", "old picture");
  SafeFile f;
  ASSERT_TRUE(safe_open(f, p.c_str()));
  safe_write(f, "half", 4);
  // Takes no argument: the pending temporary is known apart from `f`, which still looks open to
  // its owner. The commit that follows must therefore fail and not touch the old file.
  safe_remove_pending_temporary();  // what the shut-down does
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"OUT.TGA"});
  EXPECT_FALSE(safe_commit(f));  // nothing left to rename
  EXPECT_EQ(dir.read("OUT.TGA"), "old picture");
  safe_remove_pending_temporary();  // and harmless once nothing is pending
}
