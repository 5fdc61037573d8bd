// F2's live view in the real program, shot by the script runner: it shows
// the stereogram of the picture as it is now (the rows repeat at 66 minus
// the level they show), in the kind and invert last chosen, leaves the main
// screen, OKAY's stereogram and the files alone, and F2 again closes it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "support/depth_decode.h"
#include "support/png.h"
#include "support/run.h"
#include "support/screen_assert.h"

namespace {

// Past the title: a BOX in level 15 and a 3D-ELLIPSE from level 7 at its
// rim to 15 in the middle.
const std::string kBoxAndEllipse =
    "key RETURN\nwait 20\nkey RIGHT\nkey RIGHT\nwait 20\n"
    "move 200 100\npress left\nmove 300 100\nrelease left\nmove 300 200\npress left\nrelease left\nwait 20\n"
    "key RIGHT\nkey RIGHT\nkey RIGHT\nwait 20\n"
    "move 450 300\npress left\nmove 500 340\nmove 560 390\nrelease left\nwait 20\n";

const std::string kOkayBlackWhite =
    "move 47 207\npress left\nwait 200\nrelease left\nkey N\nkey RETURN\nkey RETURN\nshot rds.png\nkey "
    "x\nkey N\n";

const std::string kEnd = "key ESC\nkey Y\n";

// The level each palette index stands for, read off the colour bar (cell
// k shows level k).
std::array<int, 16> levels_of(const support::PngImage& main) {
  std::array<int, 16> level{};
  level.fill(-1);
  for (int k = 0; k < 16; ++k) level[main.at(6, 230 + 15 * k)] = k;
  return level;
}

// How many pixels of the output rows showing depth rows y1..y2 repeat at
// 66 minus the level of their depth pixel (plus `offset`), of how many.
std::pair<long, long> repeats(const support::PngImage& live, const support::PngImage& main, bool inverted,
                              int y1, int y2, int offset = 0) {
  const std::array<int, 16> level = levels_of(main);
  long hit = 0, all = 0;
  for (int d = y1; d <= y2; ++d) {
    const int y = d + 13;
    for (int x = 66; x <= 637; ++x) {
      int l = level[main.at(x, d)];
      if (inverted) l = 15 - l;
      const int source = x - 66 + l + offset;
      if (source < 0 || source >= x) continue;
      ++all;
      hit += live.at(x, y) == live.at(source, y);
    }
  }
  return {hit, all};
}

support::PngImage shot(const support::TempDir& dir, const std::string& name) {
  support::PngImage p = support::read_png(dir / name);
  EXPECT_TRUE(p.ok()) << name << ": " << p.error;
  return p;
}

TEST(LiveView, ShowsTheDepthOfABoxAndA3DEllipse) {
  support::TempDir dir;
  support::RunResult r = support::run_script(
      dir, kBoxAndEllipse + "key F2\nmove 620 400\nshot main.png\nshot live live.png\n" + kEnd);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  support::PngImage main = shot(dir, "main.png"), live = shot(dir, "live.png");
  ASSERT_EQ(live.width, 640);
  ASSERT_EQ(live.height, 480);
  EXPECT_EQ(live.palette, main.palette);
  // The ellipse really has its bands of levels.
  const std::array<int, 16> level = levels_of(main);
  std::set<int> ellipse_levels;
  for (int x = 450; x <= 560; ++x) ellipse_levels.insert(level[main.at(x, 300)]);
  ASSERT_GE(ellipse_levels.size(), 8u);
  // Flat parts decode to their level.
  EXPECT_EQ(support::decoded_level(live.index.data(), 280, 150 + 13), 15);
  EXPECT_EQ(support::decoded_level(live.index.data(), 150, 300 + 13), 7);
  // Every pixel not hidden behind a nearer one repeats at its own level's
  // distance: nearly all of them, where a level off by one fits by chance.
  auto [hit, all] = repeats(live, main, false, 90, 400);
  EXPECT_GT(hit, all * 97 / 100) << hit << " of " << all;
  auto [wrong, all2] = repeats(live, main, false, 90, 400, 1);
  EXPECT_LT(wrong, all2 * 70 / 100) << wrong << " of " << all2;
}

// The same session with and without the live view: the same main screens,
// the same stereogram from OKAY (its random sequence is untouched), the
// same files.
TEST(LiveView, LeavesTheScreenTheStereogramAndTheFilesAlone) {
  support::TempDir with, without;
  const std::string live_steps =
      "key F2\nshot live l1.png\nmove 400 420\npress left\nrelease left\nshot live l2.png\n";
  support::RunResult a =
      support::run_script(with, kBoxAndEllipse + live_steps + "move 620 400\nshot main.png\n" +
                                    kOkayBlackWhite + "shot after.png\n" + kEnd);
  support::RunResult b = support::run_script(without, kBoxAndEllipse +
                                                          "move 400 420\npress left\nrelease left\n"
                                                          "move 620 400\nshot main.png\n" +
                                                          kOkayBlackWhite + "shot after.png\n" + kEnd);
  ASSERT_EQ(a.exit_status, 0) << support::describe(a);
  ASSERT_EQ(b.exit_status, 0) << support::describe(b);
  for (const char* name : {"main.png", "rds.png", "after.png"})
    EXPECT_SCREEN_EQ(shot(with, name), shot(without, name)) << name;
  std::set<std::string> files_with, files_without;
  for (const auto& e : std::filesystem::directory_iterator(with.path()))
    files_with.insert(e.path().filename());
  for (const auto& e : std::filesystem::directory_iterator(without.path()))
    files_without.insert(e.path().filename());
  files_without.insert("l1.png");
  files_without.insert("l2.png");
  EXPECT_EQ(files_with, files_without);
}

// Painting a few rows changes only the view's rows that show them.
TEST(LiveView, WhatDidNotChangeStaysStill) {
  support::TempDir dir;
  // A small BOX in rows 300..330 between the two shots.
  support::RunResult r = support::run_script(
      dir,
      kBoxAndEllipse +
          "key F2\nshot live l1.png\nkey LEFT\nkey LEFT\nkey LEFT\nwait 20\n"
          "move 100 300\npress left\nmove 150 300\nrelease left\nmove 150 330\npress left\nrelease left\n"
          "wait 20\nshot live l2.png\n" +
          kEnd);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  support::PngImage l1 = shot(dir, "l1.png"), l2 = shot(dir, "l2.png");
  for (int y = 0; y < 480; ++y) {
    const int differ = support::count_differences(support::screen_of(l1), support::screen_of(l2),
                                                  support::ScreenPart({0, y, 639, y}));
    if (y >= 300 + 13 && y <= 330 + 13)
      EXPECT_GT(differ, 0) << "row " << y;
    else
      EXPECT_EQ(differ, 0) << "row " << y;
  }
}

// After an OKAY in Super Color with the depth inverted, the view takes
// that kind and invert.
TEST(LiveView, TakesTheKindAndInvertLastChosen) {
  support::TempDir dir;
  support::RunResult r = support::run_script(
      dir,
      kBoxAndEllipse +
          "move 47 207\npress left\nwait 200\nrelease left\nkey N\nkey UP\nkey RETURN\nkey Y\nkey RETURN\n"
          "key x\nkey N\nkey F2\nmove 620 400\nshot main.png\nshot live live.png\n" +
          kEnd);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  support::PngImage main = shot(dir, "main.png"), live = shot(dir, "live.png");
  auto [hit, all] = repeats(live, main, true, 90, 400);
  EXPECT_GT(hit, all * 97 / 100) << hit << " of " << all;
  // The Super Color strip: a ground of index 3.
  EXPECT_GT(live.count(0, 15, 65, 479, 3), 66 * 465 / 2);
}

// The help page and OKAY's stereogram cover the screen, not the picture:
// the view stays as it was.
TEST(LiveView, StaysWhileTheHelpPageOrAStereogramIsUp) {
  support::TempDir dir;
  support::RunResult r =
      support::run_script(dir, kBoxAndEllipse +
                                   "key F2\nshot live before.png\nkey F1\nshot live help.png\nkey x\n"
                                   "move 47 207\npress left\nwait 200\nrelease left\nkey N\nkey RETURN\n"
                                   "key RETURN\nshot rds.png\nshot live okay.png\nkey x\nkey N\n" +
                                   kEnd);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_SCREEN_EQ(shot(dir, "help.png"), shot(dir, "before.png"));
  EXPECT_SCREEN_EQ(shot(dir, "okay.png"), shot(dir, "before.png"));
  EXPECT_NE(shot(dir, "rds.png").index, shot(dir, "before.png").index);  // the stereogram was up
}

TEST(LiveView, F2AgainClosesIt) {
  support::TempDir dir;
  support::RunResult r =
      support::run_script(dir, "key RETURN\nkey F2\nshot live a.png\nkey F2\nshot live b.png\n");
  EXPECT_EQ(r.exit_status, 3) << support::describe(r);
  EXPECT_TRUE(dir.exists("a.png"));
  EXPECT_FALSE(dir.exists("b.png"));
  EXPECT_NE(r.err.find("the live view is not open"), std::string::npos) << r.err;
}

}  // namespace
