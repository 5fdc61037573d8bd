// The headless script runner driving the real program: how a run ends, bad
// scripts, and the host settings that come from the environment.
#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"
#include "support/png.h"
#include "support/run.h"
#include "support/screen_assert.h"

namespace {

// The lone ESC closes the title, so the steps run out while the program still waits for input.
// That ending has a status of its own, 3, apart from the 0 of a normal quit and the 2 of a script
// that cannot be used.
TEST(ScriptRunner, AnExhaustedScriptEndsWithStatus3AndNoSwapFile) {
  support::TempDir dir;
  support::RunResult r = support::run_script(dir, "key ESC\n");  // title gone, then nothing
  EXPECT_EQ(r.exit_status, 3) << support::describe(r);
  EXPECT_NE(r.err.find("script ended while the program waits for input"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("RDS_SWAP.DAT"));
}

struct BadScript {
  const char* text;
  // Looked for as a part of stderr, so it need not be the whole line. The number after the file
  // name is the script's line counted from 1: "fly away" stands second, hence script.txt:2.
  const char* message;
};

class BadScripts : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, StopBeforeTheProgramStartsWithStatus2) {
  support::TempDir dir;
  support::RunResult r = support::run_script(dir, GetParam().text);
  EXPECT_EQ(r.exit_status, 2) << support::describe(r);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("RDS_SWAP.DAT"));
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, BadScripts,
                         ::testing::Values(BadScript{"key ESC\nfly away\n",
                                                     "script.txt:2: unknown step 'fly'"},
                                           BadScript{"click left 10\n", "script.txt:1: usage"}),
                         [](const ::testing::TestParamInfo<BadScript>& info) {
                           return support::case_name(info.index, info.param.text);
                         });

TEST(ScriptRunner, AnUnreadableScriptIsStatus2) {
  support::TempDir dir;
  support::RunOptions o;
  o.cwd = dir.path();
  // run_script takes the text of a script, so a name with no file behind it has to go in through
  // the environment.
  o.env = {{"TESSARO_SCRIPT", "missing.txt"}};
  support::RunResult r = support::run_program(o);
  EXPECT_EQ(r.exit_status, 2) << support::describe(r);
  EXPECT_NE(r.err.find("cannot read the script missing.txt"), std::string::npos) << r.err;
}

TEST(ScriptRunner, WithoutAMouseTheProgramSaysSoAndGoesOn) {
  support::TempDir dir;
  // The first ESC closes the title, the second asks to quit and y confirms, so status 0 shows the
  // keyboard still works without a mouse.
  support::RunResult r = support::run_script(dir, "key ESC\nkey ESC\nkey y\n", {}, {{"TESSARO_MOUSE", "0"}});
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
  // rfind from position 0 can match only at the very start, so the message must be the first thing
  // printed.
  EXPECT_EQ(r.out.rfind("Cannot initialize mouse.\n", 0), 0u) << r.out;
  EXPECT_FALSE(dir.exists("RDS_SWAP.DAT"));
}

TEST(ScriptRunner, TheSameScriptGivesTheSameScreens) {
  const char* script =
      "key ESC\n"
      "click left 200 200\n"
      "move 250 260\n"
      "shot a.png\n"
      "key ESC\nkey y\n";
  // A directory for each run, so that neither finds files the other left.
  support::TempDir one, two;
  support::RunResult r1 = support::run_script(one, script);
  support::RunResult r2 = support::run_script(two, script);
  ASSERT_EQ(r1.exit_status, 0) << support::describe(r1);
  ASSERT_EQ(r2.exit_status, 0) << support::describe(r2);
  support::PngImage a = support::read_png(one / "a.png"), b = support::read_png(two / "a.png");
  ASSERT_TRUE(a.ok()) << a.error;
  EXPECT_EQ(a.width, 640);
  EXPECT_EQ(a.height, 480);
  EXPECT_SCREEN_EQ(a, b);
  EXPECT_EQ(a.palette, b.palette);
}

TEST(ScriptRunner, ShotsNeverShowThePointer) {
  // The pointer rests over the drawing area, cleared to one colour: a shot
  // of it is that colour everywhere under the pointer.
  support::TempDir dir;
  support::RunResult r = support::run_script(dir,
                                             "key ESC\nmove 300 300\nwait\nshot a.png\nkey ESC\nkey n\n"
                                             "wait\nkey ESC\nkey y\n");
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  support::PngImage a = support::read_png(dir / "a.png");
  ASSERT_TRUE(a.ok()) << a.error;
  // Sampled well away from the pointer at (300, 300), so the test needs no fixed palette index.
  std::uint8_t background = a.at(400, 400);
  // Both ends count: 284 to 316 is 33 pixels, 16 on either side of the pointer's position.
  EXPECT_EQ(a.count(284, 284, 316, 316, background), 33 * 33);
}

}  // namespace
