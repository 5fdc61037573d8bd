// GRAB: the record a selection stores, copy and cut, the paste with its
// transparency and silhouette, clipping, cancelling, and a swap file that
// fails or comes back short.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "geometry/geometry.h"
#include "modal_tool_driver.h"
#include "workspace/globals.h"
#include "workspace/palette.h"
#include "workspace/swap.h"

using namespace tessaro;

namespace modal_tools {
namespace {

using tessaro::grabimage;
using tessaro::imageXlength;
using tessaro::imageYlength;
using tessaro::swpfle;

// Scripts mouse and key steps, lets Grab consume them, and checks what is left in the swap file,
// on the screen and in grabimage, imageXlength and imageYlength. With grabimage at 1 a call
// selects a region, writes its pixels to swpfle and sets grabimage to 0; at 0 a call pastes that
// record. A paste test therefore drags first and clicks afterwards, and a second selection needs
// grabimage put back to 1. Gestures use drawing-area coordinates, while snapshots are read in
// screen coordinates, which lie 66 further right and 2 further down.
constexpr int kBackground = 7;

// Reads the whole file through the same stream Grab uses, so the flush must come first and the
// length is taken by seeking to the end. The stream is left positioned after the last byte, with
// data possibly still buffered.
std::string swap_contents() {
  std::fflush(swpfle);
  std::fseek(swpfle, 0, SEEK_END);
  const long n = std::ftell(swpfle);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  std::fseek(swpfle, 0, SEEK_SET);
  // An empty file gives an empty string without a read. The check is an EXPECT because a fatal
  // ASSERT cannot be used in a function that returns a value.
  if (n > 0) {
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), swpfle), bytes.size());
  }
  return bytes;
}

// The bytes a region of the area (drawing-area corners, inclusive) must be
// stored as: palette indices, rows top to bottom, each left to right.
std::string region_bytes(const Screen& s, int x0, int y0, int x1, int y1) {
  std::string out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.push_back(static_cast<char>(at(s, x + 66, y + 2)));
  return out;
}

class GrabTool : public ModalToolTest {
 protected:
  // Each test gets its own empty swap file and starts in the selecting state. The pattern comes
  // last and leaves the drawing viewport set, which the fillbox calls in the tests rely on.
  void SetUp() override {
    ModalToolTest::SetUp();
    swpfle = std::tmpfile();
    ASSERT_NE(swpfle, nullptr);
    grabimage = 1;
    paint_pattern();
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at its assertion, so the pointer may be null here. It
    // closes whatever file swpfle holds by then, including one a test has put in its place.
    if (swpfle != nullptr) std::fclose(swpfle);
    swpfle = nullptr;
    grabimage = 1;
    ModalToolTest::TearDown();
  }

  // A drag from A to E (drawing-area coordinates) with the given button.
  void drag(int ax, int ay, int ex, int ey, int button, int background = kBackground) {
    start_at(ax + 66, ay + 2, button);
    // The halfway point makes the pointer travel in two steps: from 100,50 to 140,80 it passes
    // 120,65, which is 186,67 on the screen.
    move((ax + ex) / 2 + 66, (ay + ey) / 2 + 2);
    move(ex + 66, ey + 2);
    buttons(0);
    tessaro::Grab(background);
    expect_script_used_up();
  }
  // A click at T (drawing-area coordinates) with the given button.
  void click(int tx, int ty, int button, int background = kBackground) {
    start_at(tx + 66, ty + 2, button);
    idle();
    buttons(0);
    tessaro::Grab(background);
    expect_script_used_up();
  }
};

struct SelectCase {
  const char* name;
  int ax, ay, ex, ey;
  int button;  // 1 left: copy; 2 right: cut
};

class GrabSelect : public GrabTool, public ::testing::WithParamInterface<SelectCase> {};

// The expected record comes from the snapshot taken before the drag, since a cut has already
// erased the region by the time the file is read.
TEST_P(GrabSelect, StoresTheRegionAndCopiesOrCuts) {
  const SelectCase& c = GetParam();
  const Screen before = snapshot();
  drag(c.ax, c.ay, c.ex, c.ey, c.button);

  // A drag may start at any corner, so the corners are sorted first. From 20,300 to 60,200 the
  // region is x 20 to 60 and y 200 to 300, and with both ends included that is 41 x 101 pixels.
  const int x0 = std::min(c.ax, c.ex), x1 = std::max(c.ax, c.ex);
  const int y0 = std::min(c.ay, c.ey), y1 = std::max(c.ay, c.ey);
  EXPECT_EQ(grabimage, 0);
  EXPECT_EQ(imageXlength, x1 - x0 + 1);
  EXPECT_EQ(imageYlength, y1 - y0 + 1);
  EXPECT_EQ(bytes_difference(swap_contents(), region_bytes(before, x0, y0, x1, y1)), "");

  const Screen after = snapshot();
  // Snapshots hold palette indices, so the background level has to go through the color table
  // before it can be compared.
  const int erased = tessaro::color[kBackground];
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x) {
      // The loop covers the full screen, so this also catches a leftover selection outline or an
      // erased pixel just outside the region.
      const bool inside = x >= x0 + 66 && x <= x1 + 66 && y >= y0 + 2 && y <= y1 + 2;
      const int want = inside && c.button == 2 ? erased : at(before, x, y);
      ASSERT_EQ(at(after, x, y), want) << "at " << x << "," << y;
    }
}

// The whole area is 572 x 465, or 265980 bytes, so a length kept in 16 bits would fail there.
// OneRow gives a height of 1 from equal y values.
INSTANTIATE_TEST_SUITE_P(Cases, GrabSelect,
                         ::testing::Values(SelectCase{"CopyTopLeftToBottomRight", 100, 50, 140, 80, 1},
                                           SelectCase{"CopyBottomRightToTopLeft", 140, 80, 100, 50, 1},
                                           SelectCase{"CutBottomLeftToTopRight", 20, 300, 60, 200, 2},
                                           SelectCase{"CutTheWholeArea", 0, 0, 571, 464, 2},
                                           SelectCase{"OneRow", 10, 10, 200, 10, 1}),
                         [](const ::testing::TestParamInfo<SelectCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(GrabTool, AClickWithoutMovingStoresOnePixel) {
  const Screen before = snapshot();
  click(33, 44, 1);
  EXPECT_EQ(grabimage, 0);
  EXPECT_EQ(imageXlength, 1);
  EXPECT_EQ(imageYlength, 1);
  EXPECT_EQ(bytes_difference(swap_contents(), region_bytes(before, 33, 44, 33, 44)), "");
  EXPECT_SCREEN_EQ(snapshot(), before);
}

// The copy leaves the picture alone, so both drags see the same pixels. The equal length also
// shows that the second record replaces the first: 51 x 61 is 3111 bytes, and appending would give
// 6222.
TEST_F(GrabTool, BothDragDirectionsStoreTheSameRecord) {
  drag(300, 200, 350, 260, 1);
  const std::string forward = swap_contents();
  grabimage = 1;
  drag(350, 260, 300, 200, 1);
  EXPECT_EQ(bytes_difference(swap_contents(), forward), "");
}

// The right button is used because a cut that ignored ESC would erase pixels. The move and release
// after the key must still be consumed before Grab returns.
TEST_F(GrabTool, EscDuringTheSelectionStoresNothing) {
  const Screen before = snapshot();
  start_at(100 + 66, 100 + 2, 2);
  move(150, 150);
  key(27);
  move(180, 170);
  buttons(0);
  tessaro::Grab(kBackground);
  expect_script_used_up();
  EXPECT_EQ(grabimage, 1);
  EXPECT_EQ(bytes_difference(swap_contents(), ""), "");
  EXPECT_SCREEN_EQ(snapshot(), before);
}

struct PasteCase {
  const char* name;
  int button;            // 1 left: normal paste; 2 right: silhouette
  int paste_background;  // the background level when pasting
  int tx, ty;            // target, drawing-area coordinates
};

class GrabPaste : public GrabTool, public ::testing::WithParamInterface<PasteCase> {};

// The expected screen is built from the stored record and the snapshot before the paste, so it
// holds even where the target overlaps the source.
TEST_P(GrabPaste, PastesAtTheReleasePointLeavingTheBackgroundOut) {
  const PasteCase& c = GetParam();
  drag(40, 30, 79, 59, 1);  // 40 x 30, copied
  const std::string record = swap_contents();
  ASSERT_EQ(record.size(), 40u * 30u);
  // Frame the area so a pixel pasted beyond it would show.
  resetviewport();
  // The bands cover the top, right and bottom margins. A paste extends right and down from its
  // target, so the left margin has none.
  fillbox(0, 0, 639, 1, 3);
  fillbox(638, 0, 639, 479, 3);
  fillbox(0, 467, 639, 479, 3);
  tessaro::setdrawingviewport();
  const Screen before = snapshot();

  click(c.tx, c.ty, c.button, c.paste_background);
  EXPECT_EQ(grabimage, 0);

  Screen want = before;
  const int transparent = tessaro::color[c.paste_background];
  int drawn = 0;
  for (int r = 0; r < 30; ++r)
    for (int col = 0; col < 40; ++col) {
      const int v = static_cast<unsigned char>(record[static_cast<std::size_t>(r) * 40 + col]);
      const int x = c.tx + col + 66, y = c.ty + r + 2;
      // 637 and 466 are the last column and row of the area. A target x of 555 starts at screen
      // column 621, leaving 17 of the 40 columns; the corner case keeps just 2 x 2 pixels.
      if (v == transparent || x > 637 || y > 466) continue;
      // A silhouette paints the pixels that are not transparent in the background colour of the
      // paste; transparent ones keep what was on the screen.
      want[static_cast<std::size_t>(y) * geometry::kScreenWidth + x] = c.button == 2 ? transparent : v;
      ++drawn;
    }
  // Guards against a case in which everything is transparent or clipped, where an unchanged screen
  // would pass.
  ASSERT_GT(drawn, 0);
  EXPECT_SCREEN_EQ(snapshot(), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, GrabPaste,
                         ::testing::Values(PasteCase{"Normal", 1, kBackground, 300, 200},
                                           PasteCase{"Silhouette", 2, kBackground, 300, 200},
                                           // Transparency follows the background level of the paste.
                                           PasteCase{"OtherBackgroundNormal", 1, 2, 300, 200},
                                           PasteCase{"OtherBackgroundSilhouette", 2, 12, 300, 200},
                                           PasteCase{"OverItsOwnPlace", 1, kBackground, 45, 33},
                                           PasteCase{"ClippedAtTheRightEdge", 1, kBackground, 555, 100},
                                           PasteCase{"ClippedAtTheBottomEdge", 1, kBackground, 200, 450},
                                           PasteCase{"ClippedAtTheCorner", 2, kBackground, 570, 463}),
                         [](const ::testing::TestParamInfo<PasteCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(GrabTool, PastesAgainAndAgain) {
  drag(0, 0, 9, 9, 1);
  const Screen source = snapshot();
  // Pixels left out of the paste show this fill, which has the same index as they have in the
  // source. That is why the loops below can compare the full 10 x 10 blocks without skipping any.
  fillbox(100, 100, 300, 120, tessaro::color[kBackground]);
  click(100, 100, 1);
  click(200, 100, 1);
  const Screen s = snapshot();
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      ASSERT_EQ(at(s, 166 + c, 102 + r), at(source, 66 + c, 2 + r)) << c << "," << r;
      ASSERT_EQ(at(s, 266 + c, 102 + r), at(source, 66 + c, 2 + r)) << c << "," << r;
    }
  EXPECT_EQ(grabimage, 0);
}

// Cancelling a paste keeps grabimage at 0, so the record stays ready for the next click.
TEST_F(GrabTool, EscBeforeTheReleasePastesNothing) {
  drag(0, 0, 30, 30, 1);
  const Screen before = snapshot();
  start_at(300 + 66, 300 + 2, 1);
  key(27);
  idle();
  buttons(0);
  tessaro::Grab(kBackground);
  expect_script_used_up();
  EXPECT_SCREEN_EQ(snapshot(), before);
  EXPECT_EQ(grabimage, 0);
}

TEST_F(GrabTool, AShortRecordPastesOnlyWhatWasRead) {
  drag(0, 0, 19, 9, 1);  // 20 x 10
  const std::string record = swap_contents();
  const int kept = 20 * 4 + 7;  // four rows and a bit of the fifth
  // Shortens the file to 87 of its 200 bytes while imageXlength and imageYlength still say 20 x
  // 10, so the paste expects more than it can read.
  ASSERT_EQ(ftruncate(fileno(swpfle), kept), 0);
  std::fflush(swpfle);  // drop what the test's own read left in the stream's buffer
  // Clear the target so that every pasted pixel shows.
  fillbox(200, 200, 260, 260, tessaro::color[kBackground]);
  const Screen before = snapshot();
  click(200, 200, 1);

  Screen want = before;
  for (int i = 0; i < kept; ++i) {
    const int v = static_cast<unsigned char>(record[i]);
    if (v == tessaro::color[kBackground]) continue;
    // Byte i belongs to row i / 20 and column i % 20 of the record. The last one kept, 86, is row
    // 4, column 6, at screen position 272,206.
    want[static_cast<std::size_t>(202 + i / 20) * geometry::kScreenWidth + 266 + i % 20] = v;
  }
  EXPECT_SCREEN_EQ(snapshot(), want);
  // The file can be used again.
  EXPECT_EQ(std::ferror(swpfle), 0);
}

// A swap file that takes no writes: nothing is stored or cut, GRAB selects
// again next time, and the status line says so until a key is pressed.
TEST_F(GrabTool, AFailedWriteStoresNothingAndSaysSo) {
  // The file from SetUp is closed before its pointer is replaced; TearDown closes the read-only
  // one.
  std::fclose(swpfle);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tessaro_grab_ro_" + std::to_string(getpid()));
  {
    // Opening for reading needs an existing file, so an empty one is created first.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  swpfle = std::fopen(path.c_str(), "rb");
  ASSERT_NE(swpfle, nullptr);

  const Screen before = snapshot();
  start_at(100 + 66, 100 + 2, 2);
  move(200, 150);
  buttons(0);
  // The picture is taken while the message waits, before the key that ends it.
  shot();
  key('x');
  tessaro::Grab(kBackground);
  expect_script_used_up();
  std::filesystem::remove(path);

  EXPECT_EQ(grabimage, 1);
  ASSERT_EQ(backend.shots.size(), 1u);
  const Screen& message = backend.shots[0];
  // These rows lie below the drawing area, which ends at row 466, so the message and the uncut
  // picture can be checked separately.
  EXPECT_GT(support::count_differences(message, before, support::ScreenPart({65, 471, 574, 478})), 0)
      << "no message in the status line";
  EXPECT_SCREEN_EQ_IN(snapshot(), before, support::ScreenPart(support::kAreaRect));
}

TEST_F(GrabTool, AfterTheScreenIsRestoredTheNextUseSelects) {
  drag(0, 0, 9, 9, 1);
  ASSERT_EQ(grabimage, 0);
  ASSERT_EQ(tessaro::BackupScreen(), 0);
  tessaro::RestoreScreen();
  EXPECT_EQ(grabimage, 1);

  tessaro::setdrawingviewport();
  const Screen before = snapshot();
  drag(50, 60, 53, 61, 1);
  EXPECT_EQ(imageXlength, 4);
  EXPECT_EQ(imageYlength, 2);
  // Only the 4 x 2 new bytes are compared: the earlier record alone put 100 bytes in the file, and
  // writing over its start does not shorten it.
  EXPECT_EQ(bytes_difference(swap_contents().substr(0, 8), region_bytes(before, 50, 60, 53, 61)), "");
}

}  // namespace
}  // namespace modal_tools
