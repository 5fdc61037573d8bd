// The work file of the real program: two programs in one directory keep
// their pictures and grabbed regions apart, a planted link is never
// followed, and every ending signal goes through the normal shut-down.
// A script holds its program at a known point with `await`, so the two
// runs interleave the same way on any machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/png.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

// A relief box over part of the drawing area (3D-BOX is three tools right
// of FREEHAND-DRAW), then a shot of it.
const std::string kPicture =
    "key RETURN\nwait 20\n"
    "key RIGHT\nkey RIGHT\nkey RIGHT\nwait 20\n"
    "move 100 60\npress left\nmove 330 60\nwait 20\nrelease left\nmove 330 260\nwait 20\n"
    "press left\nwait 20\nrelease left\nwait 20\n";

// OKAY without saving the depth map, a Black/White stereogram, not inverted.
const std::string kStereogram =
    "move 47 207\npress left\nwait 200\nrelease left\nkey N\n"
    "key RETURN\nkey RETURN\n";

// The key after the stereogram, no export: the depth map comes back.
const std::string kBackFromStereogram = "key x\nkey N\nwait 20\n";

const std::string kQuit = "key ESC\nkey Y\n";

support::RunOptions headless(const support::TempDir& dir, const std::string& script_name,
                             const std::string& script) {
  dir.write(script_name, script);
  support::RunOptions o;
  o.cwd = dir.path();
  o.env = {{"TESSARO_SCRIPT", script_name}};
  o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  return o;
}

// Waits (generously) for a program to reach a point of its script.
bool appears(const support::TempDir& dir, const std::string& name, int seconds = 120) {
  for (int i = 0; i < seconds * 500; ++i) {
    if (dir.exists(name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::vector<std::uint8_t> region(const support::PngImage& shot, int x0, int y0, int x1, int y1) {
  std::vector<std::uint8_t> out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.push_back(shot.at(x, y));
  return out;
}

// Pixels in which two equal-sized regions differ.
int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

std::vector<std::uint8_t> drawing_area(const support::PngImage& shot) {
  return region(shot, 66, 2, 637, 466);
}

// Files of the directory other than the given ones.
std::vector<std::string> others(const support::TempDir& dir, const std::vector<std::string>& known) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string n = e.path().filename().string();
    bool listed = false;
    for (const auto& k : known) listed = listed || k == n;
    if (!listed) out.push_back(n);
  }
  return out;
}

// One program is held at `ready` (its script awaits "go") while the other
// runs from start to end; then the first goes on.
struct Pair {
  support::RunResult first, second;
};
Pair interleave(const support::TempDir& dir, const std::string& first_script,
                const std::string& second_script) {
  Pair p;
  support::RunOptions a = headless(dir, "first.txt", first_script);
  support::RunOptions b = headless(dir, "second.txt", second_script);
  std::thread first([&] { p.first = support::run_program(a); });
  if (appears(dir, "ready.png")) {
    p.second = support::run_program(b);
    dir.write("go", "");
  }
  first.join();
  return p;
}

TEST(TwoPrograms, AStartAndQuitBesideAStereogramLeavesItsPictureIntact) {
  support::TempDir dir;
  const Pair p = interleave(dir,
                            kPicture + "shot before.png\n" + kStereogram + "shot ready.png\nawait go\n" +
                                kBackFromStereogram + "shot after.png\n" + kQuit,
                            "key RETURN\n" + kQuit);
  ASSERT_EQ(p.first.exit_status, 0) << support::describe(p.first);
  ASSERT_EQ(p.second.exit_status, 0) << support::describe(p.second);
  const support::PngImage before = support::read_png(dir / "before.png");
  const support::PngImage after = support::read_png(dir / "after.png");
  ASSERT_TRUE(before.ok() && after.ok()) << before.error << after.error;
  EXPECT_EQ(differing(drawing_area(after), drawing_area(before)), 0) << "the depth map did not come back";
  EXPECT_EQ(others(dir, {"first.txt", "second.txt", "before.png", "ready.png", "after.png", "go"}),
            std::vector<std::string>{})
      << "files left behind";
}

TEST(TwoPrograms, AStereogramBesideAGrabLeavesTheGrabbedRegionIntact) {
  support::TempDir dir;
  // GRAB (left column, sixth row), a copy of part of the box, then a paste
  // on the empty background once the other program has made a stereogram.
  const std::string grab =
      "move 15 176\npress left\nwait 200\nrelease left\nwait 20\n"
      "move 150 100\npress left\nwait 20\nmove 250 200\nwait 20\nrelease left\nwait 20\n";
  const std::string paste = "move 400 280\npress left\nwait 20\nrelease left\nwait 20\n";
  const Pair p = interleave(
      dir,
      kPicture + grab + "shot before.png\nshot ready.png\nawait go\n" + paste + "shot after.png\n" + kQuit,
      "key RETURN\n" + kStereogram + kBackFromStereogram + kQuit);
  ASSERT_EQ(p.first.exit_status, 0) << support::describe(p.first);
  ASSERT_EQ(p.second.exit_status, 0) << support::describe(p.second);
  const support::PngImage before = support::read_png(dir / "before.png");
  const support::PngImage after = support::read_png(dir / "after.png");
  ASSERT_TRUE(before.ok() && after.ok()) << before.error << after.error;
  const std::vector<std::uint8_t> source = region(before, 150, 100, 250, 200);
  EXPECT_EQ(differing(region(after, 150, 100, 250, 200), source), 0);
  EXPECT_EQ(differing(region(after, 400, 280, 500, 380), source), 0) << "the paste is not the grabbed region";
}

// A planted RDS_SWAP.DAT (the work file's name in earlier versions) that
// leads to another file: whatever it is, the program never writes there.
class PlantedWorkFile : public ::testing::TestWithParam<std::string> {};

TEST_P(PlantedWorkFile, LeavesItsTargetUntouched) {
  support::TempDir dir;
  const std::string precious = "precious bytes, not a work file\n";
  dir.write("victim", precious);
  if (GetParam() == "Symlink")
    fs::create_symlink("victim", dir / "RDS_SWAP.DAT");
  else
    fs::create_hard_link(dir / "victim", dir / "RDS_SWAP.DAT");
  support::RunOptions o =
      headless(dir, "script.txt", kPicture + kStereogram + kBackFromStereogram + "shot after.png\n" + kQuit);
  const support::RunResult r = support::run_program(o);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_TRUE(dir.read("victim") == precious) << "the file behind the link was written";
  EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "RDS_SWAP.DAT")));
  // The depth map still came back.
  const support::PngImage after = support::read_png(dir / "after.png");
  ASSERT_TRUE(after.ok()) << after.error;
  EXPECT_NE(after.count(66, 2, 637, 466, after.at(600, 400)), 572 * 465) << "a blank picture came back";
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedWorkFile, ::testing::Values("Symlink", "HardLink"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Every signal that ends a program by default (and may be caught) ends
// Tessaro like a normal quit: the exit text, status 0, no file left.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, EndsThroughTheNormalShutDown) {
  support::TempDir dir;
  support::RunOptions o = headless(dir, "script.txt", kPicture + "shot ready.png\nawait go\n" + kQuit);
  std::atomic<int> pid{0};
  o.started = [&pid](int p) { pid = p; };
  o.timeout_s = 150;
  support::RunResult r;
  std::thread program([&] { r = support::run_program(o); });
  if (appears(dir, "ready.png") && pid > 0) kill(pid, GetParam());
  program.join();
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_NE(r.out.find("Tessaro"), std::string::npos) << r.out;  // the exit text
  EXPECT_EQ(others(dir, {"script.txt", "ready.png"}), std::vector<std::string>{}) << "files left behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGHUP, SIGQUIT, SIGTERM, SIGINT, SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// LOAD IMAGE of a FIFO says so at once; SIGTERM then (or while a load
// hung, as it did) ends the program like a normal quit.
TEST(SpecialFiles, LoadImageOfAFifoIsRefusedAndSigtermStillEndsTheProgram) {
  support::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "depth.tga").c_str(), 0600), 0);
  // LOAD IMAGE (left column, bottom row), the name, RETURN, RETURN for 1:1.
  support::RunOptions o = headless(dir, "script.txt",
                                   "key RETURN\nmove 15 207\npress left\nwait 200\nrelease left\n"
                                   "key BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\n"
                                   "key BACKSPACE\nkey BACKSPACE\ntype DEPTH\nkey RETURN\nkey RETURN\n"
                                   "shot message.png\nawait go\n");
  std::atomic<int> pid{0};
  o.started = [&pid](int p) { pid = p; };
  support::RunResult r;
  std::thread program([&] { r = support::run_program(o); });
  const bool answered = appears(dir, "message.png", 30);  // a hung load never gets there
  if (pid > 0) kill(pid, SIGTERM);
  program.join();
  EXPECT_TRUE(answered) << "the load waited on the FIFO";
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_NE(r.out.find("Tessaro"), std::string::npos) << r.out;
}

}  // namespace
