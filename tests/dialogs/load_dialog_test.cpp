#include <sys/stat.h>
#include <unistd.h>

#include "dialog_fixture.h"
#include "dialogs/depth_dialogs.h"
#include "formats/depth_map_file.h"
#include "formats/tga_bytes.h"
#include "geometry/geometry.h"
#include "host/window_requests.h"
#include "workspace/picture_file.h"

using namespace tessaro;
using namespace formats;
using namespace tgatest;

namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

bool same_area(const Pixels& a, const Pixels& b) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (support::pixel(a, x, y) != support::pixel(b, x, y)) return false;
  return true;
}

}  // namespace

class LoadDialog : public DialogTest {
 protected:
  // RETURN for the name and for the LOAD IN BOX question.
  void accept_both() {
    key(13);
    key(13);
  }
};

TEST_F(LoadDialog, SavedDepthMapComesBackExactly) {
  std::vector<std::int8_t> levels(kDepthMapPixels);
  for (long i = 0; i < kDepthMapPixels; ++i) levels[i] = static_cast<std::int8_t>((i / 5 + i / 572 / 7) % 16);
  std::string f(kDepthMapFileSize, 0);
  encode_depth_map(levels.data(), reinterpret_cast<std::uint8_t*>(f.data()));
  temp_dir().write("PIC.TGA", f);
  accept_both();
  backend.on_sleep = [] { expect_message(snapshot(), "572 x 465 8-BIT-GRAYSCALE IMAGE"); };
  const auto t0 = host::virtual_ms();
  loadimage();
  EXPECT_EQ(host::virtual_ms() - t0, 1000u);
  const Pixels s = snapshot();
  for (int y = 0; y < 465; ++y)
    for (int x = 0; x < 572; ++x)
      ASSERT_EQ(height[px(s, x + 66, y + 2)], levels[y * 572 + x]) << x << "," << y;
  viewporttype vp;
  getviewsettings(&vp);
  EXPECT_EQ(vp.right, 639);  // viewport back to the whole screen
}

TEST_F(LoadDialog, SmallBottomUpColourPictureIsUprightAtTheCorner) {
  // Two rows of two colour pixels, bottom row stored first.
  temp_dir().write("PIC.TGA", header_bytes(header(2, 24, 2, 2, false)) +
                                  bytes({16, 16, 16, 32, 32, 32, /* top: */ 0, 5, 60, 255, 255, 255}));
  const Pixels before = snapshot();
  accept_both();
  backend.on_sleep = [] { expect_message(snapshot(), "2 x 2 24-BIT-COLOR IMAGE"); };
  loadimage();
  const Pixels s = snapshot();
  EXPECT_EQ(px(s, 66, 2), color[0]);  // blue 0, green 5, red 60 is just below 16
  EXPECT_EQ(px(s, 67, 2), color[15]);
  EXPECT_EQ(px(s, 66, 3), color[1]);
  EXPECT_EQ(px(s, 67, 3), color[2]);
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x)
      if (x > 67 || y > 3) {
        ASSERT_EQ(px(s, x, y), px(before, x, y)) << x << "," << y;
      }
}

TEST_F(LoadDialog, RefusedFilesChangeNothing) {
  struct Case {
    const char* what;
    std::string file;  // empty: no file
    const char* message;
    bool box_only = false;
  } cases[] = {
      {"missing", "", "CAN'T OPEN FILE"},
      {"type 2 depth 8", header_bytes(header(2, 8, 2, 2)) + "abcd", "COLOR DEPTH AND TYPE DON'T MATCH"},
      {"type 3 depth 24", header_bytes(header(3, 24, 2, 2)) + "abcd", "COLOR DEPTH AND TYPE DON'T MATCH"},
      {"RLE colour", header_bytes(header(10, 24, 2, 2)) + "abcd", "COLOR DEPTH AND TYPE DON'T MATCH"},
      {"RLE grey", header_bytes(header(11, 8, 2, 2)) + "abcd", "COLOR DEPTH AND TYPE DON'T MATCH"},
      {"short header", std::string("\0\0\3", 3), "COLOR DEPTH AND TYPE DON'T MATCH"},
      {"no width", header_bytes(header(3, 8, 0, 5)) + "abcd", "IMAGE HAS NO PIXELS", true},
      {"no height", header_bytes(header(2, 24, 5, 0)) + "abcd", "IMAGE HAS NO PIXELS", true},
  };
  for (int box : {0, 1}) {
    for (const Case& c : cases) {
      if (c.box_only && !box) continue;
      std::filesystem::remove(temp_dir().path() / "PIC.TGA");
      if (!c.file.empty()) temp_dir().write("PIC.TGA", c.file);
      tessaro::loadinbox = static_cast<std::int16_t>(box);
      const Pixels before = snapshot();
      accept_both();
      expect_message_then_key(c.message);
      loadimage();
      EXPECT_TRUE(same_area(snapshot(), before)) << c.what;
      EXPECT_TRUE(backend.steps.empty()) << c.what;
      backend.steps.clear();
    }
  }
}

TEST_F(LoadDialog, SpecialFilesAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((temp_dir().path() / "PIC.TGA").c_str(), 0600), 0);
  std::filesystem::create_directory(temp_dir().path() / "DIR.TGA");
  for (const char* name : {"PIC", "DIR"}) {
    set_fname(name);
    const Pixels before = snapshot();
    accept_both();
    expect_message_then_key("NOT A REGULAR FILE");
    alarm(60);  // a load that waits on the FIFO ends the test here
    loadimage();
    alarm(0);
    EXPECT_TRUE(same_area(snapshot(), before)) << name;
  }
}

TEST_F(LoadDialog, PictureWithoutPixelsLoadedWholePaintsNothing) {
  // Only a box is fitted to the picture's size; loaded 1:1 such a file is
  // an empty picture: its line, the pause, and no key to press.
  struct Case {
    std::string file;
    const char* line;
  } cases[] = {
      {header_bytes(header(3, 8, 0, 5)) + "abcd", "0 x 5 8-BIT-GRAYSCALE IMAGE"},
      {header_bytes(header(2, 24, 5, 0)) + "abcd", "5 x 0 24-BIT-COLOR IMAGE"},
      {header_bytes(header(3, 8, 0, 0)), "0 x 0 8-BIT-GRAYSCALE IMAGE"},
  };
  for (const Case& c : cases) {
    temp_dir().write("PIC.TGA", c.file);
    const Pixels before = snapshot();
    accept_both();
    const char* line = c.line;
    backend.on_sleep = [line] { expect_message(snapshot(), line); };
    const auto t0 = host::virtual_ms();
    loadimage();
    EXPECT_EQ(host::virtual_ms() - t0, 1000u) << c.line;
    EXPECT_TRUE(same_area(snapshot(), before)) << c.line;
    EXPECT_TRUE(backend.steps.empty()) << c.line;
    viewporttype vp;
    getviewsettings(&vp);
    EXPECT_EQ(vp.right, 639) << c.line;
  }
}

TEST_F(LoadDialog, CancelledDialogsKeepNameAndAnswer) {
  temp_dir().write("PIC.TGA", header_bytes(header(3, 8, 1, 1)) + bytes({255}));
  const Pixels before = snapshot();
  type("X");
  key(27);  // ESC in the name field
  loadimage();
  EXPECT_STREQ(fname, "PICX");
  key(8);
  key(13);
  key('y');
  key(27);  // ESC at the LOAD IN BOX question
  loadimage();
  EXPECT_EQ(tessaro::loadinbox, 1);
  EXPECT_TRUE(same_area(snapshot(), before));
}

namespace {

// The 3 x 1 picture of levels 1, 2, 3 loaded into the box (300, 100) to
// (306, 100), twice its width, and nothing else changed.
void expect_three_levels_in_the_box(const Pixels& before) {
  const Pixels s = snapshot();
  const int want[7] = {1, 1, 2, 2, 3, 3, 3};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(support::pixel(s, 300 + i, 100), color[want[i]]) << i;
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x)
      if (y != 100 || x < 300 || x > 306) {
        ASSERT_EQ(support::pixel(s, x, y), support::pixel(before, x, y)) << x << "," << y;
      }
}

}  // namespace

TEST_F(LoadDialog, BoxTwiceThePictureWidth) {
  temp_dir().write("PIC.TGA", header_bytes(header(3, 8, 3, 1)) + bytes({16, 32, 48}));
  tessaro::loadinbox = 1;
  const Pixels before = snapshot();
  accept_both();
  pointer(306, 100, 1);  // press at the right end, drag to the left
  pointer(303, 100, 1);
  pointer(300, 100, 1);
  pointer(300, 100, 0);
  loadimage();
  expect_three_levels_in_the_box(before);
}

// The box is the left button's: the right one starts none, and letting
// go of the left ends it while the right is still held.
TEST_F(LoadDialog, TheBoxFollowsTheLeftButtonOnly) {
  temp_dir().write("PIC.TGA", header_bytes(header(3, 8, 3, 1)) + bytes({16, 32, 48}));
  tessaro::loadinbox = 1;
  const Pixels before = snapshot();
  accept_both();
  pointer(200, 200, 2);
  pointer(200, 200, 0);
  pointer(306, 100, 1);
  pointer(303, 100, 3);
  pointer(300, 100, 2);
  loadimage();
  expect_three_levels_in_the_box(before);
}

TEST_F(LoadDialog, ClickWithoutDragTakesTheLastPixel) {
  temp_dir().write("PIC.TGA", header_bytes(header(3, 8, 2, 2, false)) + bytes({16, 32, 48, 250}));
  tessaro::loadinbox = 1;
  const Pixels before = snapshot();
  accept_both();
  pointer(400, 400, 1);
  pointer(400, 400, 0);
  loadimage();
  const Pixels s = snapshot();
  EXPECT_EQ(px(s, 400, 400), color[15]);
  EXPECT_EQ(support::count_differences(s, before), px(before, 400, 400) == color[15] ? 0 : 1);
}

TEST_F(LoadDialog, EscDuringTheBoxSelectionChangesNothing) {
  temp_dir().write("PIC.TGA", header_bytes(header(3, 8, 2, 2)) + bytes({16, 32, 48, 250}));
  tessaro::loadinbox = 1;
  for (bool dragging : {false, true}) {
    const Pixels before = snapshot();
    accept_both();
    if (dragging) {
      pointer(200, 200, 1);
      pointer(250, 260, 1);
    }
    key(27);
    if (dragging) pointer(250, 260, 0);
    loadimage();
    EXPECT_TRUE(same_area(snapshot(), before)) << "dragging " << dragging;
  }
}

TEST_F(LoadDialog, HugeHeaderOverTinyFileFillsTheAreaWithLevelZero) {
  temp_dir().write("PIC.TGA", header_bytes(header(3, 8, 65535, 65535)) +
                                  bytes({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
  accept_both();
  backend.on_sleep = [] { expect_message(snapshot(), "65535 x 65535 8-BIT-GRAYSCALE IMAGE"); };
  loadimage();
  const Pixels s = snapshot();
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x)
      ASSERT_EQ(px(s, x, y), color[(y == 2 && x < 78) ? 15 : 0]) << x << "," << y;
}

TEST_F(LoadDialog, ALongStartNameStaysInsideItsField) {
  // A start-up name from a deep directory is far wider than the field; the
  // dialog must not leave any of it on the picture around the window.
  std::string deep = "\\";
  while (deep.size() < 70) deep += "DEEPDIR\\";
  deep += "NONAME";
  set_fname(deep.c_str());
  const Pixels before = snapshot();
  then([] {
    const Pixels s = snapshot();
    for (int x = 0; x < geometry::kScreenWidth; ++x)
      for (int y = 236; y <= 252; ++y)
        if (x < 178 || x > 462) {  // outside the name field
          ASSERT_NE(px(s, x, y), 10) << x << "," << y;
        }
    host::push_key(27);
  });
  loadimage();
  EXPECT_SCREEN_EQ(snapshot(), before);
}

// A dropped file loads as LOAD IMAGE loads it without a box, at once, and
// says when the file holds fewer rows than its header promises (LOAD IMAGE
// reads it the same way and says nothing).
TEST_F(LoadDialog, AShortFileDroppedLoadsAsTheDialogDoesAndSaysSo) {
  std::string f = header_bytes(header(3, 8, 100, 50)) + std::string(30 * 100 + 40, static_cast<char>(200));
  temp_dir().write("PIC.TGA", f);
  const auto t0 = host::virtual_ms();
  loaddropped((temp_dir().path() / "PIC.TGA").string());
  EXPECT_EQ(host::virtual_ms() - t0, 0u) << "a dropped file waited";
  const Pixels dropped = snapshot();
  showstatus("the file is shorter than its header: 20 rows missing");
  const Pixels said = snapshot();
  EXPECT_TRUE(std::equal(dropped.begin() + 469 * 640, dropped.end(), said.begin() + 469 * 640))
      << "the status line does not say how many rows are missing";

  paint_picture();
  resetstatus();
  const Pixels quiet = snapshot();
  accept_both();
  backend.on_sleep = [] { expect_message(snapshot(), "100 x 50 8-BIT-GRAYSCALE IMAGE"); };
  loadimage();
  const Pixels loaded = snapshot();
  EXPECT_TRUE(std::equal(loaded.begin(), loaded.begin() + 469 * 640, dropped.begin()))
      << "the dropped file painted otherwise than LOAD IMAGE";
  EXPECT_TRUE(std::equal(loaded.begin() + 469 * 640, loaded.end(), quiet.begin() + 469 * 640))
      << "LOAD IMAGE spoke of the short file";
  EXPECT_EQ(px(loaded, 66, 2), color[12]);      // 200 / 16
  EXPECT_EQ(px(loaded, 66, 2 + 35), color[0]);  // a missing row
}

// Only a load that painted something renames the picture.
TEST_F(LoadDialog, APictureThatCoversNothingKeepsTheTitle) {
  struct Case {
    const char* what;
    int width;
    bool renames;
  } cases[] = {{"0 x 10", 0, false}, {"1 x 10", 1, true}};
  for (const Case& c : cases) {
    for (bool dropped : {false, true}) {
      temp_dir().write("EMPTY.TGA", header_bytes(header(3, 8, c.width, 10)) + std::string(10 * c.width, 'x'));
      picturefile("BEFORE.TGA", true);
      showpicturetitle();
      if (dropped) {
        loaddropped((temp_dir().path() / "EMPTY.TGA").string());
      } else {
        set_fname("EMPTY");
        accept_both();
        loadimage();
      }
      showpicturetitle();
      EXPECT_EQ(host::window_title(), c.renames ? "Tessaro - EMPTY.TGA" : "Tessaro - BEFORE.TGA")
          << c.what << (dropped ? " dropped" : " loaded");
    }
  }
}
