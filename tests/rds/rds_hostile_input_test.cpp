// tessaro-rds handed what an attacker (or an unlucky shell loop) hands it:
// a FIFO, lying PNG chunks, pictures beyond every limit, a 4 GB sparse
// file, names at the length limit and places that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "rds_fixtures.h"
#include "support/hostile_files.h"
#include "support/run.h"

namespace {

// The largest resident size of any child this test process has waited for.
long children_peak_kib() {
  // Linux gives ru_maxrss in KiB, and it is a high-water mark: a small child run later does not
  // lower it.
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_maxrss;
}

TEST(RdsHostileInput, AFifoIsRefusedAtOnce) {
  support::TempDir dir;
  // Nobody opens the other end, so a plain blocking open for reading would hang until the run
  // timed out. That is why the timeout is checked apart from the exit status.
  ASSERT_EQ(mkfifo((dir / "depth.tga").c_str(), 0600), 0);
  const auto r = support::run_rds(dir, {"depth.tga", "out.tga"});
  EXPECT_FALSE(r.timed_out) << "blocked on the FIFO";
  EXPECT_EQ(r.exit_status, 2) << support::describe(r);
  EXPECT_NE(r.err.find("depth.tga: not a regular file"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("out.tga"));
}

TEST(RdsHostileInput, AChunkDeclaringTwoGibibytesCostsNoMemory) {
  support::TempDir dir;
  dir.write("bomb.png", hostile::png_text_bomb());
  const auto r = support::run_rds(dir, {"bomb.png", "out.tga"});
  EXPECT_EQ(r.exit_status, 2) << support::describe(r);
  EXPECT_NE(r.err.find("bomb.png: damaged or truncated PNG file"), std::string::npos) << r.err;
  // 65536 KiB is 64 MiB, far below the 2 GiB declared. The peak also counts children that earlier
  // tests in this process waited for, so they must stay under the bound too.
  EXPECT_LT(children_peak_kib(), 64 * 1024) << "peak memory of the run, KiB";
}

TEST(RdsHostileInput, PicturesBeyondTheLimitAreRefusedWithAMessage) {
  support::TempDir dir;
  // The IDAT chunk holds a two-byte zlib header and no rows, so the size message has to come from
  // the declared 100000 x 100000.
  dir.write("huge.png", hostile::kPngSignature + hostile::png_grey_header(100000, 100000) +
                            hostile::png_chunk("IDAT", std::string("\x78\x01", 2)));
  const auto r = support::run_rds(dir, {"huge.png", "out.tga"});
  EXPECT_EQ(r.exit_status, 2) << support::describe(r);
  EXPECT_NE(r.err.find("picture too large: more than 65535 pixels wide or high"), std::string::npos) << r.err;
}

TEST(RdsHostileInput, AFourGigabyteSparseTargaIsReadOnlyWhereItIsUsed) {
  support::TempDir dir;
  const auto path = dir.write("sparse.tga", rdstest::tga_header(3, 8, 65535, 65535, false));
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // An 18-byte header and one byte a pixel make 4294836243 bytes. The LL matters, as 65535 * 65535
  // overflows a 32-bit int. The file grows by a hole that reads as zeros, and the header already
  // written stays.
  const bool sparse = ftruncate(fd, 18 + 65535LL * 65535LL) == 0;
  close(fd);
  if (!sparse) GTEST_SKIP() << "no room for a sparse 4 GB file here";
  const auto r = support::run_rds(dir, {"sparse.tga", "out.tga"});
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_TRUE(dir.exists("out.tga"));
}

TEST(RdsHostileInput, OutputNamesUpToTheLimitAreWritten) {
  support::TempDir dir;
  dir.write("d.tga", rdstest::grey_tga());
  // The stem is four shorter to leave room for ".tga", so 255 means 251 letters and the extension.
  // A temporary named dot, output name, dot, as the signal test below expects, would take 250, 253
  // and 257 bytes before any suffix, and the last is over the usual 255-byte limit.
  for (std::size_t length : {248u, 251u, 255u}) {
    const std::string name = std::string(length - 4, 'o') + ".tga";
    auto r = support::run_rds(dir, {"d.tga", name});
    EXPECT_EQ(r.exit_status, 0) << length << "\n" << support::describe(r);
    EXPECT_EQ(dir.read(name).size(), 18u + 640 * 480) << length;
    r = support::run_rds(dir, {"d.tga", name});  // and replaced
    EXPECT_EQ(r.exit_status, 0) << length << "\n" << support::describe(r);
    // With each output removed, d.tga is the one entry left, so the count after the loop catches a
    // leftover under any name.
    std::filesystem::remove(dir / name);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporaries left";
}

TEST(RdsHostileInput, MessagesSayWhyTheOutputCannotBeWritten) {
  support::TempDir dir;
  dir.write("d.tga", rdstest::grey_tga());
  std::filesystem::create_directory(dir / "adir");
  struct Case {
    std::string output, message;
  } cases[] = {
      {"adir", "adir: cannot write there: is a directory"},
      {"/dev/zero", "/dev/zero: cannot write there: is not a regular file"},
      {"missing/out.tga", "missing/out.tga: cannot write there: its directory does not exist"},
      {std::string(256, 'x'), ": cannot write there: File name too long"},
  };
  for (const Case& c : cases) {
    const auto r = support::run_rds(dir, {"d.tga", c.output});
    // Status 3 marks an output that cannot be written, where the unreadable inputs above give 2.
    EXPECT_EQ(r.exit_status, 3) << c.output << "\n" << support::describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Root is not held back by permission bits, so the case would prove nothing there.
  if (geteuid() != 0) {
    std::filesystem::create_directory(dir / "locked");
    chmod((dir / "locked").c_str(), 0500);
    const auto r = support::run_rds(dir, {"d.tga", "locked/out.tga"});
    // Write permission comes back before the check, so that the directory can be emptied again
    // whatever the result.
    chmod((dir / "locked").c_str(), 0700);
    EXPECT_NE(r.err.find("locked/out.tga: cannot write there: permission denied"), std::string::npos)
        << r.err;
  }
}

// Interrupted while it writes a large picture: the temporary file goes, the
// old output stays, and the program ends by the signal as before.
TEST(RdsHostileInput, SigtermMidWriteLeavesNoTemporaryAndTheOldOutput) {
  support::TempDir dir;
  dir.write("d.tga", rdstest::grey_tga());
  dir.write("out.png", "old picture");
  support::RunOptions o;
  o.binary = TESSARO_RDS_BIN;
  o.args = {"--size=16384x16384", "d.tga", "out.png"};  // seconds of rows to write
  o.cwd = dir.path();
  o.timeout_s = 120;
  // The callback is handed to a run on the second thread while this one polls, hence the atomic.
  // Zero means that no process has been reported yet.
  std::atomic<int> pid{0};
  o.started = [&pid](int p) { pid = p; };
  support::RunResult r;
  std::thread program([&] { r = support::run_program(o); });
  bool writing = false;
  // At least 60 seconds of polling at 1 ms a step, against the run's own limit of 120.
  for (int i = 0; i < 60000 && !writing; ++i) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      writing = writing || e.path().filename().string().rfind(".out.png.", 0) == 0;
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The test for a positive pid matters: kill with 0 would signal the test's own process group.
  if (writing && pid > 0) kill(pid, SIGTERM);
  // The join comes before any assertion: r is filled by the other thread, and a failed ASSERT
  // returns, which would destroy a joinable thread and terminate the whole test program.
  program.join();
  ASSERT_TRUE(writing) << "no temporary file seen\n" << support::describe(r);
  EXPECT_EQ(r.signal, SIGTERM) << support::describe(r);
  EXPECT_EQ(dir.read("out.png"), "old picture");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"d.tga", "out.png"})) << "a temporary file was left";
}

}  // namespace
