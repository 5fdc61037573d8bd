/*
 * Drives the depth-map save dialog with queued keys and checks its result, the files it leaves and
 * the screen behind its window. The same save is reached through Save(), which asks first, and
 * through savenow(), which does not. Save() gives 0 only when the question is answered N; an
 * escape, a finished save and a failed one all give 1. Expected file contents are worked out from
 * a snapshot taken before the dialog opens. The failure tests check that an old file survives and
 * no partial one appears.
 */
#include <sys/resource.h>

#include "dialog_fixture.h"
#include "dialogs/depth_dialogs.h"
#include "formats/targa_header.h"

using namespace tessaro;
using namespace formats;
using namespace tgatest;

namespace {

// The depth-map bytes of the drawing area of a screen.
std::string depth_bytes(const Pixels& s) {
  // Rows run from top to bottom and pixels from left to right, one byte each. The colour index is
  // turned into its height and scaled by 16, so level 15 becomes 240.
  std::string b;
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x) b.push_back(static_cast<char>(height[support::pixel(s, x, y)] * 16));
  return b;
}

}  // namespace

class SaveDialog : public DialogTest {};

TEST_F(SaveDialog, AnswersWithoutSaving) {
  struct Case {
    std::vector<int> keys;
    int result;
  } cases[] = {{{'n'}, 0}, {{'x', 13, 'N'}, 0}, {{27}, 1}, {{'y', 27}, 1}};
  // The snapshot is taken anew for each case because the one before may have left text in the
  // status line. The second case shows that x and RETURN do not answer the question.
  for (const Case& c : cases) {
    const Pixels before = snapshot();
    for (int k : c.keys) key(k);
    EXPECT_EQ(Save(), c.result);
    EXPECT_TRUE(files().empty());
    // The status line may keep the question's text (N leaves it for the
    // next dialog); everything above it is as it was.
    const Pixels after = snapshot();
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 469 * 640, before.begin()))
        << "the window left traces";
  }
}

// The save that comes before a stereogram (its question answered Y) and the
// same save on its own (Ctrl+S, no question).
struct SaveWay {
  const char* name;
  bool asks;
};

class SaveWays : public DialogTest, public ::testing::WithParamInterface<SaveWay> {};

TEST_P(SaveWays, WriteTheDrawingAreaAndReplaceAnOldFile) {
  temp_dir().write("PIC.TGA", "old");
  const Pixels before = snapshot();
  // Only Save() asks, so without this condition the Y would reach the name field in savenow().
  if (GetParam().asks) key('Y');
  key(13);
  expect_message_then_key("IMAGE SUCCESSFULLY SAVED");
  if (GetParam().asks)
    EXPECT_EQ(Save(), 1);
  else
    savenow();
  const std::string f = file("PIC.TGA");
  // An 18-byte header and 572 * 465 = 265980 pixels of one byte each.
  ASSERT_EQ(f.size(), 265998u);
  std::uint8_t hb[kTgaHeaderSize];
  encode_tga_header(make_tga_header(kTgaTypeGrey, 572, 465), hb);
  EXPECT_EQ(f.substr(0, 18), std::string(reinterpret_cast<char*>(hb), 18));
  EXPECT_TRUE(f.substr(18) == depth_bytes(before)) << "the file holds something other than the depth map";
  EXPECT_EQ(files(), std::vector<std::string>{"PIC.TGA"});
  const Pixels after = snapshot();
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x) ASSERT_EQ(px(after, x, y), px(before, x, y));
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 469 * 640, before.begin()))
      << "the window left traces";
}

INSTANTIATE_TEST_SUITE_P(Table, SaveWays,
                         ::testing::Values(SaveWay{"AfterTheQuestion", true}, SaveWay{"OnItsOwn", false}),
                         [](const ::testing::TestParamInfo<SaveWay>& info) { return info.param.name; });

TEST_F(SaveDialog, EditedNameIsUsed) {
  key('Y');
  // Three backspaces remove the preset PIC; the lower-case letters typed after them end up as
  // capitals in fname.
  type("\b\b\bdepth1");
  key(13);
  expect_message_then_key("IMAGE SUCCESSFULLY SAVED");
  EXPECT_EQ(Save(), 1);
  EXPECT_STREQ(fname, "DEPTH1");
  EXPECT_EQ(file("DEPTH1.TGA").size(), 265998u);
}

TEST_F(SaveDialog, CannotOpenWritesNothing) {
  // The test creates no directory NODIR, so opening the file fails after the name has been
  // accepted.
  set_fname("NODIR\\PIC");
  key('Y');
  key(13);
  expect_message_then_key("CAN'T OPEN FILE");
  EXPECT_EQ(Save(), 1);
  EXPECT_TRUE(files().empty());
}

TEST_F(SaveDialog, FailedWriteIsReportedAndKeepsTheOldFile) {
  temp_dir().write("PIC.TGA", "the previous depth map");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Far less than the 265998 bytes of a full file, so the file can be opened but not completely
  // written.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  key('Y');
  key(13);
  expect_message_then_key("CAN'T WRITE FILE");
  // The result is kept and the limit lifted before anything is checked, so a failing check cannot
  // leave later tests with the small limit.
  const int result = Save();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(file("PIC.TGA"), "the previous depth map");
  EXPECT_EQ(files(), std::vector<std::string>{"PIC.TGA"});
}
