// The program as a whole under the script runner: command line, start
// screen, title, quit question, main-loop keys and clicks, exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png.h"
#include "support/run.h"
#include "support/screen_assert.h"
#include "version.h"

namespace {

using support::PngImage;
using support::read_png;
using support::run_script;
using support::TempDir;

// Depth level -> palette index, as the program shows levels.
constexpr int kColor[16] = {5, 4, 3, 2, 1, 6, 7, 0, 9, 11, 10, 12, 13, 8, 14, 15};

const char* const kUsageLine2 = "Run with /CalcEnd option to end program after calculation.\n";
const char* const kUsageLine3 =
    "Run with /RDSperc=nn to set percentage of black pixels for B/W-RDS-Generation\n";

// Quits through the question. Every read of the mouse state takes a step
// while the program waits, so the waits let a pass finish first.
const char* const kQuit = "wait 100\nkey ESC\nwait 5\nkey Y\n";

TEST(AppCommandLine, BadCommandLinesPrintUsageAndEndWithStatus1) {
  // The value counts as well as the spelling: /rdsperc=50 is refused here, while /RdsPerc=30
  // starts the program in the next test. Likewise x fails alone but is accepted before /calcend.
  const std::vector<std::vector<std::string>> cases = {{"/rdsperc=50"}, {"x"}, {"/calcend", "/calcend", "x"}};
  for (const auto& args : cases) {
    TempDir dir;
    // The script is empty, so a program that got as far as reading input would end with status 3
    // instead of 1.
    auto r = run_script(dir, "", args);
    EXPECT_EQ(r.exit_status, 1) << support::describe(r);
    EXPECT_NE(r.out.find("Tessaro"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kUsageLine2), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kUsageLine3), std::string::npos) << r.out;
    EXPECT_FALSE(dir.exists("RDS_SWAP.DAT")) << "no swap file before the command line is good";
  }
}

TEST(AppCommandLine, GoodCommandLinesStartTheProgram) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"/CALCEND"}, {"/RdsPerc=30"}, {"/rdsperc="}, {"x", "/calcend"}};
  for (const auto& args : cases) {
    TempDir dir;
    // RETURN leaves the title screen before the quit sequence; a program that started properly
    // then ends with status 0.
    auto r = run_script(dir, std::string("key RETURN\n") + kQuit, args);
    EXPECT_EQ(r.exit_status, 0) << support::describe(r);
    EXPECT_EQ(r.out.find(kUsageLine2), std::string::npos) << r.out;
  }
}

TEST(AppExit, NormalQuitRemovesSwapFileAndPrintsExitText) {
  TempDir dir;
  auto r = run_script(dir, std::string("key RETURN\n") + kQuit);
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_FALSE(dir.exists("RDS_SWAP.DAT"));
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // output begins with the exit text.
  EXPECT_EQ(r.out.rfind("Tessaro V" TESSARO_VERSION " - made by the Tessaro team\n\n", 0), 0u) << r.out;
}

TEST(AppExit, ScriptUsedUpEndsWithStatus3AndNoSwapFile) {
  TempDir dir;
  // After the title is dismissed nothing remains to answer the next wait, which forces the early
  // exit. The swap file must be gone on this path too.
  auto r = run_script(dir, "key RETURN\n");
  EXPECT_EQ(r.exit_status, 3) << support::describe(r);
  EXPECT_FALSE(dir.exists("RDS_SWAP.DAT"));
}

// Each test plays one script to the end in its own directory and only then reads the pictures the
// script saved there.
class AppScreens : public ::testing::Test {
 protected:
  // Runs the script (which must end with the quit) and reads its shots.
  void run(const std::string& script) {
    auto r = run_script(dir_, script);
    // A failure here leaves only this helper and the test continues, which is one reason the tests
    // check ok() on their pictures.
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  }
  PngImage shot(const std::string& name) {
    PngImage img = read_png(dir_ / name);
    // A fatal assertion cannot be used in a function that returns a value, so callers must check
    // ok() themselves before relying on pixels.
    EXPECT_TRUE(img.ok()) << name << ": " << img.error;
    return img;
  }
  TempDir dir_;
};

TEST_F(AppScreens, TitlePanelThenStartScreen) {
  // The first shot comes before any key, while the title is still up; the second waits for the
  // start screen to be drawn.
  run("shot title.png\nkey RETURN\nwait 5\nshot start.png\n" + std::string(kQuit));
  const PngImage title = shot("title.png");
  const PngImage start = shot("start.png");
  ASSERT_TRUE(title.ok() && start.ok());
  EXPECT_EQ(title.at(132, 240), 3) << "raised outer panel";
  EXPECT_EQ(title.at(136, 240), 2) << "panel face";
  EXPECT_GT(title.count(139, 69, 501, 119, 15), 100) << "bold title in the heading panel";
  EXPECT_GT(title.count(148, 316, 492, 390, 15), 100) << "information lines";
  // A palette with fewer than 16 entries yields 0 and fails the check instead of being read past
  // its end.
  EXPECT_EQ(title.palette.size() >= 16 ? title.palette[15].r : 0, 255) << "palette revealed";

  // After the key: the panel erased to index 0 like the whole drawing area.
  EXPECT_EQ(start.count(66, 2, 637, 466, 0), 572 * 465);
  // Frames: light 3 top/left, dark 1 bottom/right for raised icons; faces 2.
  for (int t = 1; t <= 14; ++t) {
    // Icons stand in two columns, 32 pixels apart, numbered row by row from 1. Icon 9 gives column
    // 0 and row 4, so its corner is (0, 128).
    const int x = 32 * ((t - 1) % 2), y = 32 * ((t - 1) / 2);
    EXPECT_EQ(start.at(x + 15, y + 1), t == 9 ? 1 : 3) << "icon " << t << " top (FREEHAND sunken)";
    EXPECT_EQ(start.at(x + 29, y + 15), t == 9 ? 3 : 1) << "icon " << t << " right edge";
    EXPECT_EQ(start.at(x + 2, y + 2), 2) << "icon " << t << " face";
  }
  for (int k = 0; k < 16; ++k) {
    // Cells are 15 pixels apart and hold depth levels, not palette indices: cell 0 must show
    // colour 5, and cell 7 colour 0.
    EXPECT_EQ(start.at(6, 233 + 15 * k), kColor[k]) << "cell " << k;
    EXPECT_EQ(start.at(10, 227 + 15 * k), k == 15 ? 1 : 3) << "cell " << k << " (foreground 15 sunken)";
  }
  // Columns 3 to 29 and rows 473 to 476 make 27 * 4 pixels, so the whole swatch must have the one
  // colour.
  EXPECT_EQ(start.count(3, 473, 29, 476, kColor[15]), 27 * 4) << "foreground swatch";
  EXPECT_EQ(start.count(33, 473, 59, 476, kColor[7]), 27 * 4) << "background swatch";
  EXPECT_EQ(start.at(639, 200), 3) << "drawing area frame, sunken: light on the right";
  EXPECT_EQ(start.at(64, 200), 1);
}

TEST_F(AppScreens, QuitQuestionIgnoresOtherKeysAndNoRestoresThePicture) {
  // The second ESC, A and RETURN arrive while the question is open and must leave it open for the
  // shot. After N, the closing sequence asks again and answers Y.
  run("key RETURN\nwait 5\nshot before.png\nkey ESC\nwait 5\nkey ESC\nkey A\nkey RETURN\nwait 5\nshot "
      "question.png\n"
      "key N\nwait 5\nshot after.png\n" +
      std::string(kQuit));
  const PngImage before = shot("before.png"), question = shot("question.png"), after = shot("after.png");
  ASSERT_TRUE(before.ok() && question.ok() && after.ok());
  EXPECT_EQ(question.at(170, 240), 3) << "window open";
  EXPECT_GT(question.count(273, 170, 368, 177, 15), 0) << "title QUIT PROGRAM";
  // The title is centred, so its ink starts at 273; white pixels to the left would be remains of
  // an earlier or misplaced title.
  EXPECT_EQ(question.count(178, 168, 272, 178, 15), 0) << "nothing left of the title's start";
  EXPECT_GT(question.count(182, 220, 456, 280, 8), 0) << "the question in colour 8";
  EXPECT_SCREEN_EQ(after, before) << "N closes the window, picture unchanged";
}

TEST_F(AppScreens, ArrowKeysChangeLevelsAndTools) {
  // Both shots follow a wrap: the first after stepping past level 15 and past the last tool, the
  // second after going back across the same ends.
  run("key RETURN\nwait 5\n"
      "key DOWN\nwait 5\n"     // foreground 15 -> 0
      "key CTRL+UP\nwait 5\n"  // background 7 -> 6
      "key RIGHT\nwait 5\n"    // tool 9 -> 10
      "key RIGHT\nwait 5\n"    // 10 -> 1
      "shot keys.png\n"
      "key UP\nwait 5\nkey LEFT\nwait 5\nkey LEFT\nwait 5\n"  // foreground 15, tool 10 then 9
      "key CTRL+DOWN\nwait 5\nkey CTRL+DOWN\nwait 5\n"        // background 8
      "shot back.png\n" +
      std::string(kQuit));
  const PngImage keys = shot("keys.png"), back = shot("back.png");
  ASSERT_TRUE(keys.ok() && back.ok());
  // A cell's top edge tells its state: dark 1 when sunken, light 3 when raised. Exactly the old
  // and the new choice are checked, since a step has to raise one and sink the other.
  EXPECT_EQ(keys.at(10, 227), 1) << "cell 0 sunken";
  EXPECT_EQ(keys.at(10, 227 + 225), 3) << "cell 15 raised";
  EXPECT_EQ(keys.at(5, 474), kColor[0]);
  EXPECT_EQ(keys.at(40, 474), kColor[6]);
  EXPECT_EQ(keys.at(15, 1), 1) << "BOX sunken after wrapping";
  // Icon 10 is in column 1 and row 4, so its top edge is sampled at 32 + 15 = 47 and 128 + 1 =
  // 129.
  EXPECT_EQ(keys.at(47, 129), 3) << "TEXT raised";
  EXPECT_EQ(back.at(10, 227 + 225), 1) << "cell 15 sunken";
  // The background went from 7 to 6 and then two steps down to 8.
  EXPECT_EQ(back.at(40, 474), kColor[8]);
  EXPECT_EQ(back.at(15, 129), 1) << "FREEHAND sunken";
  EXPECT_EQ(back.at(15, 1), 3);
}

TEST_F(AppScreens, ClicksOnCellsClearAndRoundLinear) {
  // Press, hold, release: the hold must outlast the reads of the mouse
  // state that come before the control in the hit tests.
  auto click = [](const char* button, int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 5\npress " + button +
           "\nwait 100\nrelease " + button + "\nwait 100\n";
  };
  // The targets follow from the layout: cell 15 starts at 227 + 15 * 15 = 452 and cell 1 at 242,
  // so 460 and 245 fall inside them. The left button sets the foreground and the right one the
  // background.
  run("key RETURN\nwait 5\n" + click("right", 30, 460) +  // background 15
      click("left", 30, 245) +                            // foreground 1
      click("left", 48, 176) +                            // CLEAR IMAGE
      "shot cleared.png\n" + click("right", 600, 475) + "shot right.png\n" + click("left", 600, 475) +
      "shot linear.png\n" + std::string(kQuit));
  const PngImage cleared = shot("cleared.png"), right = shot("right.png"), linear = shot("linear.png");
  ASSERT_TRUE(cleared.ok() && right.ok() && linear.ok());
  EXPECT_EQ(cleared.at(40, 474), kColor[15]) << "right click on cell 15";
  EXPECT_EQ(cleared.at(5, 474), kColor[1]) << "left click on cell 1";
  EXPECT_EQ(cleared.at(10, 242), 1) << "cell 1 sunken";
  // Columns 66 to 637 and rows 2 to 466 give 572 * 465 pixels, so no part of the drawing area may
  // keep its old colour.
  EXPECT_EQ(cleared.count(66, 2, 637, 466, kColor[15]), 572 * 465) << "CLEAR IMAGE at background 15";
  EXPECT_EQ(cleared.at(15, 129), 1) << "FREEHAND still the current tool";
  // Clearing is an action, not a tool: its icon springs back and the current tool stays selected.
  EXPECT_EQ(cleared.at(47, 161), 3) << "CLEAR IMAGE raised again";
  // The pointer moved between these two shots, so equal pictures also mean that it does not appear
  // in them.
  EXPECT_SCREEN_EQ(right, cleared) << "right click on ROUND/LINEAR does nothing";
  // Any difference proves only that something changed; the check after it looks for caption pixels
  // within the button itself.
  EXPECT_GT(support::count_differences(support::screen_of(linear), support::screen_of(cleared)), 0)
      << "left click toggles to LINEAR";
  EXPECT_GT(linear.count(584, 471, 631, 478, 15), 0);
}

}  // namespace
