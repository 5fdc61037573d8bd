// The OKAY command in the real program, driven by the script runner.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/okay.h"
#include "stereo/generator.h"
#include "stereo/random.h"
#include "support/png.h"
#include "support/run.h"
#include "support/screen_assert.h"
#include "workspace/globals.h"

namespace {

using namespace tessaro;

// Past the title panel, a click on the OKAY icon, no depth-map save. The
// button is held while the icon bar reads the pointer for every icon.
const std::string kToOkay =
    "key x\n"
    "move 47 207\n"
    "press left\n"
    "wait 200\n"
    "release left\n"
    "key N\n";

// The stereogram the program should show for the screen in `before`.
std::vector<std::uint8_t> computed(const support::PngImage& before, int kindoffset, int inv) {
  static RdsPicture pic;
  std::memcpy(pic, before.index.data(), sizeof pic);
  rds_state = 1;
  compute_stereogram(pic, {kindoffset, inv, 50, 7}, rds_state);
  return std::vector<std::uint8_t>(&pic[0][0], &pic[0][0] + sizeof pic);
}

struct KindCase {
  const char* name;
  const char* keys;  // in the type dialog, up to its last RETURN
  int kindoffset, invert;
};

class FirstStereogram : public ::testing::TestWithParam<KindCase> {};

TEST_P(FirstStereogram, SameInEveryRunAndAsComputed) {
  const KindCase& c = GetParam();
  std::string script = kToOkay + c.keys + "shot rds.png\nkey x\nkey N\nshot after.png\n";
  support::PngImage shots[2];
  for (auto& shot : shots) {
    support::TempDir dir;
    support::RunResult r = support::run_script(dir, script);
    ASSERT_EQ(r.exit_status, 3) << support::describe(r);  // the script ends while the program waits
    shot = support::read_png(dir / "rds.png");
    ASSERT_TRUE(shot.ok()) << shot.error;
    // The depth map back on the screen is the one the picture was made of.
    support::PngImage after = support::read_png(dir / "after.png");
    ASSERT_TRUE(after.ok()) << after.error;
    EXPECT_SCREEN_EQ(support::screen_of(shot), computed(after, c.kindoffset, c.invert));
  }
  EXPECT_SCREEN_EQ(shots[0], shots[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FirstStereogram,
    ::testing::Values(KindCase{"BlackWhite", "key RETURN\nkey RETURN\n", kKindBlackWhite, 0},
                      KindCase{"SuperColorInverted", "key UP\nkey RETURN\nkey Y\nkey RETURN\n",
                               kKindSuperColor, 1}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(OkayProgram, CalcendEndsAfterTheRun) {
  support::TempDir dir;
  std::string script = kToOkay + "key RETURN\nkey RETURN\nkey x\nkey N\n";
  support::RunResult r = support::run_script(dir, script, {"/calcend"});
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_FALSE(dir.exists(kSwapFileName));
}

TEST(OkayProgram, EscWhileComputingBringsTheMapBack) {
  // The same click, then the save question escaped: the map as it was.
  support::TempDir ref;
  support::RunResult r0 =
      support::run_script(ref, kToOkay.substr(0, kToOkay.size() - 6) + "key ESC\nshot map.png\n");
  EXPECT_EQ(r0.exit_status, 3) << support::describe(r0);
  support::PngImage map = support::read_png(ref / "map.png");
  ASSERT_TRUE(map.ok()) << map.error;

  support::TempDir dir;
  // The ESC arrives while the rows are being linked, not at a waiting read;
  // a stereogram that ran to the end would wait for a key instead.
  std::string script = kToOkay + "key RETURN\nkey RETURN\nbusy 100\nkey ESC\nshot after.png\n";
  support::RunResult r = support::run_script(dir, script);
  EXPECT_EQ(r.exit_status, 3) << support::describe(r);
  support::PngImage after = support::read_png(dir / "after.png");
  ASSERT_TRUE(after.ok()) << after.error;
  EXPECT_SCREEN_EQ_IN(support::screen_of(after), support::screen_of(map),
                      support::ScreenPart(support::kAreaRect));
  EXPECT_EQ(after.at(47, 7), map.at(47, 7)) << "the workspace is back";
}

}  // namespace
