// The OKAY command as a whole: questions, backup, run, abort, restore.
#include "dialogs/okay.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/stereo_fixture.h"
#include "draw/primitives.h"
#include "stereo/generator.h"
#include "stereo/random.h"
#include "support/run.h"
#include "workspace/globals.h"
#include "workspace/palette.h"
#include "workspace/swap.h"

namespace stereotest {
namespace {

using namespace tessaro;

// A swap file holding nothing but the backup has this size; the tail test also uses it as the
// offset of the first byte a backup must leave alone.
constexpr long kBackupBytes = 134280;

// The drawing area (66..637, 2..466).
const support::ScreenPart kArea(support::kAreaRect);

// What the run computes from this screen, from generator state 1.
std::vector<std::uint8_t> expected_stereogram(const std::vector<std::uint8_t>& before, int kindoffset,
                                              int background) {
  // Static because the picture takes 640 * 480 = 307200 bytes, a lot for a stack frame; the memcpy
  // overwrites whatever an earlier call left in it.
  static RdsPicture pic;
  std::memcpy(pic, before.data(), sizeof pic);
  // The generator state is put back afterwards, so a test may work out its expectation before
  // calling Okay without shifting the run's own draws. The globals invert and rdsperc are read at
  // the moment of the call, so after a run they hold what the dialog chose.
  std::uint32_t saved = rds_state;
  rds_state = 1;
  compute_stereogram(pic, {kindoffset, invert, rdsperc, background}, rds_state);
  rds_state = saved;
  return std::vector<std::uint8_t>(&pic[0][0], &pic[0][0] + sizeof pic);
}

bool same_palette_as_start() {
  return std::memcmp(rgbpal, start_rgbpal, sizeof rgbpal) == 0;
}

// The steps are queued in the order in which the program asks: save question, kind, invert, the
// key after the picture, export question. Each keys() call feeds one wait, and used_up() at the
// end proves that no question was skipped.
TEST_F(Screen, NormalRunShowsTheStereogramAndBringsTheMapBack) {
  // Disturb the palette as an export would; the run must restore it.
  rgbpal[5][1] = 1;
  std::vector<std::uint8_t> before = snapshot();
  std::vector<std::uint8_t> shown;
  keys({'N'});    // no depth-map save
  keys({0, 80});  // 4 Color
  keys({13});
  keys({13});
  // The picture has to be caught here, while the program waits, because Okay puts the depth map
  // back before it returns.
  then([&] { shown = snapshot(); });
  keys({'x'});  // the key after the picture
  keys({'n'});  // no export
  Okay(7);
  EXPECT_TRUE(backend.used_up());
  EXPECT_SCREEN_EQ(shown, expected_stereogram(before, kKind4Color, 7));
  EXPECT_SCREEN_EQ_IN(snapshot(), before, kArea);
  EXPECT_TRUE(same_palette_as_start());
  EXPECT_EQ(grabimage, 1);
  EXPECT_EQ(swap_size(), kBackupBytes);
  EXPECT_EQ(quit, 0);
}

TEST_F(Screen, ExtendedKeyAfterThePictureDoesNotAnswerTheExport) {
  std::vector<std::uint8_t> before = snapshot();
  keys({'N'});
  keys({13});
  keys({13});
  // If only the leading 0 were read as the key after the picture, 'N' would answer the export
  // question and the last step would be left over, which used_up() reports.
  keys({0, 'N'});  // an extended key whose scan code reads as N
  keys({'N'});
  Okay(7);
  EXPECT_TRUE(backend.used_up()) << "the export question took the scan code";
  EXPECT_SCREEN_EQ_IN(snapshot(), before, kArea);
}

// Rows are linked from 479 upwards and one key code is read after each. With {'x', 27} the x goes
// after row 479 and ESC is seen after row 478, so last_row_done is 478. An extended key costs two
// reads: {0, 59, 27} ends at 477.
struct AbortCase {
  const char* name;
  std::vector<int> keys_with_last_return;  // waiting in the buffer as the linking starts
  int last_row_done;
};

class EscDuringLinking : public Screen, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(EscDuringLinking, FinishesTheRowAndRestores) {
  const AbortCase& c = GetParam();
  std::vector<std::uint8_t> before = snapshot();
  keys({'N'});
  keys({13});
  std::vector<int> last = {13};
  // The extra codes go into the same step as the RETURN that closes the dialog. They are then
  // already in the buffer when linking begins, and no wait is needed to deliver them.
  last.insert(last.end(), c.keys_with_last_return.begin(), c.keys_with_last_return.end());
  keys(last);
  Okay(7);  // no further key: an export question would run out of keys
  EXPECT_TRUE(backend.used_up());
  EXPECT_SCREEN_EQ_IN(snapshot(), before, kArea);
  EXPECT_EQ(quit, 0);
  EXPECT_EQ(grabimage, 1);
}

TEST_P(EscDuringLinking, WithCalcendEndsOnThePartialPicture) {
  const AbortCase& c = GetParam();
  calcend = 1;
  std::vector<std::uint8_t> before = snapshot();
  // A full run serves as reference for the partial one: both draw the same random numbers in the
  // same order up to the row where ESC is seen, so finished rows must agree exactly.
  std::vector<std::uint8_t> full = expected_stereogram(before, kKindBlackWhite, 7);
  keys({'N'});
  keys({13});
  std::vector<int> last = {13};
  last.insert(last.end(), c.keys_with_last_return.begin(), c.keys_with_last_return.end());
  keys(last);
  Okay(7);
  EXPECT_EQ(quit, 1);
  EXPECT_EQ(swap_size(), 0) << "no backup with /calcend";
  // Only the band 467..479 is checked, since it is painted white before linking and so shows
  // clearly which rows were reached. For last_row_done 478, rows 479 and 478 must match the full
  // picture and 477 up to 467 must still be 15.
  for (int y = 467; y <= 479; ++y) {
    for (int x = 66; x <= 637; ++x) {
      int want = y >= c.last_row_done ? full[y * 640 + x] : 15;  // unlinked rows stay white
      ASSERT_EQ(px(x, y), want) << x << "," << y;
    }
  }
  // In a finished picture this pixel is the centre of the left black dot in the white top band;
  // after an abort it must still be what the map had.
  EXPECT_EQ(px(287, 7), before[7 * 640 + 287]) << "no top band after an abort";
}

INSTANTIATE_TEST_SUITE_P(Keys, EscDuringLinking,
                         ::testing::Values(AbortCase{"EscAtOnce", {27}, 479},
                                           AbortCase{"OtherKeyDiscarded", {'x', 27}, 478},
                                           AbortCase{"ExtendedKeyDiscarded", {0, 59, 27}, 477}),
                         [](const ::testing::TestParamInfo<AbortCase>& info) {
                           return std::string(info.param.name);
                         });

// With /calcend nothing is restored, so the whole screen can be compared after Okay returns,
// without a callback to catch it.
TEST_F(Screen, CalcendRunLeavesTheStereogramAndNoBackup) {
  calcend = 1;
  std::vector<std::uint8_t> before = snapshot();
  keys({'N'});
  keys({0, 72});  // Super Color
  keys({13});
  keys({13});
  keys({' '});
  keys({'N'});
  Okay(7);
  EXPECT_EQ(quit, 1);
  EXPECT_EQ(swap_size(), 0);
  EXPECT_SCREEN_EQ(snapshot(), expected_stereogram(before, kKindSuperColor, 7));
}

struct NoRunCase {
  const char* name;
  std::vector<std::vector<int>> steps;
};

class NoRun : public Screen, public ::testing::WithParamInterface<NoRunCase> {};

// The swap file must stay empty, which shows that the backup is written only after the last
// question has been answered and not while the dialogs are open.
TEST_P(NoRun, LeavesPictureAndSwapFileAlone) {
  std::vector<std::uint8_t> before = snapshot();
  for (const auto& s : GetParam().steps) keys(s);
  Okay(7);
  EXPECT_TRUE(backend.used_up());
  EXPECT_SCREEN_EQ_IN(snapshot(), before, kArea);
  EXPECT_EQ(swap_size(), 0);
  EXPECT_EQ(rds_state, 1u) << "no random number drawn";
}

INSTANTIATE_TEST_SUITE_P(Cases, NoRun,
                         ::testing::Values(NoRunCase{"SaveQuestionEscaped", {{27}}},
                                           NoRunCase{"TypeDialogEscaped", {{'N'}, {27}}},
                                           NoRunCase{"InvertPhaseEscaped", {{'N'}, {13}, {'Y'}, {27}}}),
                         [](const ::testing::TestParamInfo<NoRunCase>& info) {
                           return std::string(info.param.name);
                         });

// Ways the backup can fail: a stream that cannot be written, a file-size
// limit (a full disk as the program sees it).
enum class Failure { ReadOnly, SizeLimit };

class FailedBackup : public Screen, public ::testing::WithParamInterface<Failure> {
 protected:
  // The limit and the signal action belong to the whole process and would reach later tests, so
  // they are reset before the base class tears down its part. limited_ tells whether there is a
  // limit to undo.
  void TearDown() override {
    if (limited_) {
      setrlimit(RLIMIT_FSIZE, &old_limit_);
      signal(SIGXFSZ, SIG_DFL);
    }
    Screen::TearDown();
  }
  bool limited_ = false;
  rlimit old_limit_{};
};

TEST_P(FailedBackup, LeavesThePictureAndSaysSo) {
  support::TempDir dir;
  std::string path = (dir / "RDS_SWAP.DAT").string();
  // The program writes its backup through the global swpfle, so the failure is arranged by closing
  // that stream and putting another in its place.
  std::fclose(swpfle);
  if (GetParam() == Failure::ReadOnly) {
    // Mode "rb" does not create a file, so an empty one has to exist first; writing to the stream
    // then fails.
    dir.write("RDS_SWAP.DAT", "");
    swpfle = std::fopen(path.c_str(), "rb");
  } else {
    swpfle = std::fopen(path.c_str(), "w+b");
    // By default, exceeding the file-size limit raises SIGXFSZ and ends the process. Ignored, it
    // lets the write return an error that the program can report.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit small = old_limit_;
    // Well under the 134280 bytes of a backup, so the write must fail partway. Only the soft limit
    // is lowered, which allows TearDown to raise it again.
    small.rlim_cur = 50000;
    limited_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    ASSERT_TRUE(limited_);
  }
  ASSERT_NE(swpfle, nullptr);
  std::vector<std::uint8_t> before = snapshot();
  int status_pixels = -1;
  keys({'N'});
  keys({13});
  keys({13});
  // Counted while the message is up, because it is gone again by the time Okay returns; -1 would
  // mean that this step never ran.
  then([&] {
    // The message waits for a key in the status line.
    status_pixels = support::count_differences(snapshot(), before, support::ScreenPart({66, 471, 574, 478}));
  });
  keys({'x'});
  Okay(7);
  EXPECT_TRUE(backend.used_up());
  EXPECT_GT(status_pixels, 0) << "no message shown";
  std::vector<std::uint8_t> after = snapshot();
  EXPECT_SCREEN_EQ_IN(after, before, kArea);
  EXPECT_SCREEN_EQ(after, before) << "the workspace around the area must stay too";
  EXPECT_EQ(rds_state, 1u) << "nothing computed";
  EXPECT_EQ(grabimage, 1) << "a grabbed region in the swap file may be damaged";
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedBackup, ::testing::Values(Failure::ReadOnly, Failure::SizeLimit),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                           return std::string(info.param == Failure::ReadOnly ? "ReadOnly" : "SizeLimit");
                         });

// A grab record may be longer than the backup. The write leaves the stream at 200000, so an
// unchanged file size shows that BackupScreen starts from the beginning and neither appends nor
// truncates. The last 200000 - 134280 = 65720 bytes must still be 0xA5.
TEST_F(Screen, BackupKeepsTheTailOfALongerGrabRecord) {
  std::vector<unsigned char> grab(200000, 0xA5);
  ASSERT_EQ(std::fwrite(grab.data(), 1, grab.size(), swpfle), grab.size());
  ASSERT_EQ(BackupScreen(), 0);
  EXPECT_EQ(swap_size(), 200000);
  std::vector<unsigned char> tail(200000 - kBackupBytes);
  // Besides finding the tail, the seek is required by C between writing and reading on the same
  // update stream.
  std::fseek(swpfle, kBackupBytes, SEEK_SET);
  ASSERT_EQ(std::fread(tail.data(), 1, tail.size(), swpfle), tail.size());
  EXPECT_EQ(tail, std::vector<unsigned char>(tail.size(), 0xA5));
}

// The whole screen and one palette entry are spoiled between backup and restore, so nothing can
// pass merely by having been left untouched.
TEST_F(Screen, RestoreBringsBackAreaPaletteAndGrabState) {
  std::vector<std::uint8_t> before = snapshot();
  ASSERT_EQ(BackupScreen(), 0);
  fillbox(0, 0, 639, 479, 12);
  rgbpal[3][2] = 0;
  RestoreScreen();
  std::vector<std::uint8_t> after = snapshot();
  EXPECT_SCREEN_EQ_IN(after, before, kArea);
  // The workspace is drawn anew around it.
  EXPECT_SCREEN_EQ(after, before);
  EXPECT_TRUE(same_palette_as_start());
  EXPECT_EQ(grabimage, 1);
}

}  // namespace
}  // namespace stereotest
