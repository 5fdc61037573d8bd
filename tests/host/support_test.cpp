// The test-support helpers every end-to-end test relies on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/png_writer.h"
#include "support/case_name.h"
#include "support/png.h"
#include "support/run.h"

namespace {

TEST(RunProgram, CapturesOutputStatusEnvironmentAndDirectory) {
  support::TempDir dir;
  support::RunOptions o;
  o.binary = "/bin/sh";
  o.args = {"-c", "echo out-$ZZ_TEST; pwd; echo err >&2; cat; exit 7"};
  o.cwd = dir.path();
  o.env = {{"ZZ_TEST", "value"}};
  o.stdin_text = "fed\n";
  support::RunResult r = support::run_program(o);
  EXPECT_EQ(r.exit_status, 7) << support::describe(r);
  EXPECT_EQ(r.out, "out-value\n" + dir.path().string() + "\nfed\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_FALSE(r.timed_out);
}

TEST(RunProgram, KillsAProgramThatOutlivesItsTimeout) {
  support::RunOptions o;
  o.binary = "/bin/sh";
  o.args = {"-c", "exec sleep 30"};
  o.timeout_s = 1;
  support::RunResult r = support::run_program(o);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.exit_status, -1);
}

TEST(RunProgram, ReportsASignalDeath) {
  support::RunOptions o;
  o.binary = "/bin/sh";
  o.args = {"-c", "kill -TERM $$"};
  support::RunResult r = support::run_program(o);
  EXPECT_EQ(r.signal, 15);
  EXPECT_EQ(r.exit_status, -1);
}

// Programs started side by side from two threads, as the window tests
// start the program and xdotool: a quick one is not held up until a long
// one started meanwhile ends (its output pipe must not leak into the
// other's child).
TEST(RunProgram, AQuickProgramIsNotHeldByOneStartedMeanwhile) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> slow;
  for (int t = 0; t < 10; ++t)
    slow.emplace_back([&] {
      support::RunOptions o;
      o.binary = "/bin/sleep";
      o.args = {"0.5"};
      while (!stop) support::run_program(o);
    });
  support::RunOptions quick;
  quick.binary = "/bin/true";
  double longest = 0;
  const auto begin = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(2500)) {
    const auto start = std::chrono::steady_clock::now();
    support::run_program(quick);
    longest =
        std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  stop = true;
  for (std::thread& t : slow) t.join();
  // /bin/true takes a millisecond or so, even on a busy machine; one
  // held by a sleep half a second. Some fifty sleeps start meanwhile.
  EXPECT_LT(longest, 0.3);
}

TEST(PalettePng, WhatIsWrittenIsReadBack) {
  support::TempDir dir;
  std::vector<std::uint8_t> pix(7 * 3);
  for (std::size_t i = 0; i < pix.size(); ++i) pix[i] = static_cast<std::uint8_t>(i % 16);
  host::FrameColors pal{};
  for (int i = 0; i < 16; ++i) pal[i] = {std::uint8_t(i * 16), std::uint8_t(255 - i), std::uint8_t(i)};
  const base::Result<> written = host::write_palette_png((dir / "a.png").string(), pix.data(), 7, 3, pal);
  ASSERT_TRUE(written.ok()) << written.error().message();
  support::PngImage img = support::read_png(dir / "a.png");
  ASSERT_TRUE(img.ok()) << img.error;
  EXPECT_EQ(img.width, 7);
  EXPECT_EQ(img.height, 3);
  EXPECT_EQ(img.index, pix);
  ASSERT_EQ(img.palette.size(), 16u);
  EXPECT_EQ(img.palette[5], (support::Rgb{80, 250, 5}));
  EXPECT_EQ(img.at(6, 2), 20 % 16);
  EXPECT_EQ(img.at(7, 0), 255);
  EXPECT_EQ(img.count(0, 0, 6, 2, 3), 2);  // indices 3 and 19
}

// A target that cannot take the file is refused with the reason, and what
// stands there stays as it was, with no temporary file beside it.
struct RefusedTarget {
  const char* name;
  const char* why;
};

class PalettePngRefused : public ::testing::TestWithParam<RefusedTarget> {};

TEST_P(PalettePngRefused, KeepsWhatIsThereAndLeavesNoTemporary) {
  support::TempDir dir;
  dir.write("sub/keep.png", "old");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  host::FrameColors pal{};
  std::uint8_t px = 0;
  const std::string target = (dir / GetParam().name).string();
  const base::Result<> written = host::write_palette_png(target, &px, 1, 1, pal);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message(), target + ": " + GetParam().why);
  EXPECT_EQ(dir.read("sub/keep.png"), "old");
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
  std::vector<std::string> entries;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) entries.push_back(e.path().filename());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"fifo", "sub"}));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PalettePngRefused,
    ::testing::Values(RefusedTarget{"sub", "is a directory"},
                      RefusedTarget{"fifo", "is not a regular file (a device, FIFO or socket)"},
                      RefusedTarget{"none/x.png", "its directory does not exist"}),
    [](const ::testing::TestParamInfo<RefusedTarget>& info) { return support::name_part(info.param.name); });

TEST(PalettePng, ReadingGarbageIsAnErrorNotACrash) {
  support::TempDir dir;
  dir.write("bad.png", "\x89PNG\r\n\x1a\n garbage");
  dir.write("text.png", "hello");
  EXPECT_FALSE(support::read_png(dir / "bad.png").ok());
  EXPECT_FALSE(support::read_png(dir / "text.png").ok());
  EXPECT_FALSE(support::read_png(dir / "missing.png").ok());
}

}  // namespace
