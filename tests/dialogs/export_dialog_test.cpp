/*
 * Runs SaveRDS with scripted answers and checks the file, the directory, the screen and the global
 * palette afterwards. The answers are queued in the order the dialog reads them: the question, the
 * name, then a key for the message. A finished save leaves rgbpal scaled, so it is reset before
 * another save.
 */
#include <sys/resource.h>

#include "dialogs/dialog_fixture.h"
#include "dialogs/okay.h"
#include "stereo/stereogram_file.h"

using namespace tessaro;
using namespace tgatest;

namespace {

// Encodes from a private copy of the scaled palette and puts rgbpal back, because SaveRDS does its
// own scaling and would otherwise scale twice.
std::string expected_file(const Pixels& screen, int kind) {
  std::int16_t pal[16][3];
  std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal);
  RecalcCols();
  std::memcpy(pal, rgbpal, sizeof pal);
  std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal);
  std::string f(stereogram_file_size(kind), 0);
  encode_stereogram(screen.data(), pal, kind, reinterpret_cast<std::uint8_t*>(f.data()));
  return f;
}

bool start_palette() {
  return std::memcmp(rgbpal, start_rgbpal, sizeof rgbpal) == 0;
}

}  // namespace

class ExportDialog : public DialogTest {};

TEST_F(ExportDialog, OnlyYOrNEndsTheQuestion) {
  const Pixels before = snapshot();
  // ESC and RETURN must leave the question open; if either ended it, a different outcome would go
  // unseen only when no file and no screen change followed.
  keys({27});
  keys({13});
  keys({'n'});
  SaveRDS(48);
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(start_palette());
  EXPECT_SCREEN_EQ(snapshot(), before);
}

TEST_F(ExportDialog, EscInTheNameWritesNothing) {
  key('y');
  key(27);
  SaveRDS(16);
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(start_palette());
}

TEST_F(ExportDialog, WritesTheWholeScreenForEveryKind) {
  struct Case {
    int kind;
    std::size_t size;
  } cases[] = {{0, 307218}, {16, 921618}, {32, 921618}, {48, 921618}};
  for (const Case& c : cases) {
    std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal);
    // Taken before the dialog opens: the file must show this screen, without the dialog's window.
    const Pixels before = snapshot();
    const std::string want = expected_file(before, c.kind);
    temp_dir().write("PIC.TGA", "an older file");
    key('Y');
    key(13);
    expect_message_then_key("IMAGE SUCCESFULLY SAVED");
    SaveRDS(c.kind);
    const std::string got = file("PIC.TGA");
    EXPECT_EQ(got.size(), c.size) << c.kind;
    EXPECT_TRUE(got == want) << "kind " << c.kind << ": the file is not the screen as it was";
    EXPECT_SCREEN_EQ(snapshot(), before) << c.kind;
    EXPECT_FALSE(start_palette()) << "the palette is scaled in place";
    EXPECT_EQ(files(), std::vector<std::string>{"PIC.TGA"});
  }
}

TEST_F(ExportDialog, FailuresAreReported) {
  // There is no directory NODIR, so opening fails, and the palette must still be unscaled.
  set_fname("NODIR\\RDS");
  key('Y');
  key(13);
  expect_message_then_key("CAN'T OPEN FILE");
  SaveRDS(32);
  EXPECT_TRUE(start_palette());

  set_fname("RDS");
  temp_dir().write("RDS.TGA", "keep me");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // 100000 bytes is less than the 921618 of the file, so the write fails part way. Only the soft
  // limit is lowered, which lets it be raised again below.
  small.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  key('Y');
  key(13);
  expect_message_then_key("CAN'T WRITE FILE");
  SaveRDS(32);
  setrlimit(RLIMIT_FSIZE, &old);
  // The failed save must leave the older file whole and no partial file beside it.
  EXPECT_EQ(file("RDS.TGA"), "keep me");
  EXPECT_EQ(files(), std::vector<std::string>{"RDS.TGA"});
}
