// The option dialogs: which tools have one, the key rules of every field,
// what the fields show, and that the window leaves the picture as it was.
#include <string>
#include <vector>

#include "modal_tool_driver.h"
#include "workspace/layout.h"

using namespace tessaro;

namespace modal_tools {
namespace {

using tessaro::toolsettings;

// Feeds scripted keys to adjustpaintingtool and checks the resulting toolsettings entries, the
// text in the fields and the picture behind the window. Tools 7 to 10 open a dialog, and RETURN
// finishes one field and goes on to the next, so a key list needs one RETURN per field. The keys
// must be queued before the call, because it returns only when the dialog is over. A shot queued
// between keys captures the dialog while it waits for the next one.
constexpr int kReturn = 13, kBackspace = 8;
constexpr int kExt = 0x100;  // 0x100 + scan code: an extended key
// The scan codes 75, 77, 72 and 80 are also the letters K, M, H and P, so the 0x100 offset is what
// tells an arrow from a typed letter.
constexpr int kLeft = kExt + 75, kRight = kExt + 77, kUp = kExt + 72, kDown = kExt + 80;

// paint_pattern leaves the drawing viewport set, so SetUp resets it once more and the dialogs
// start with full-screen coordinates. The pattern makes any part of the window left behind show
// up.
class OptionDialog : public ModalToolTest {
 protected:
  void SetUp() override {
    ModalToolTest::SetUp();
    resetviewport();
    paint_pattern();
    resetviewport();
  }
  void keys(const std::vector<int>& codes) {
    for (const int k : codes) {
      // Codes from 0x100 up lose the offset and go in as extended keys: kLeft is 331 and is sent
      // as 75.
      if (k >= kExt)
        extended(k - kExt);
      else
        key(k);
    }
  }
  // Runs the dialog of a tool with the given keys; the picture must be
  // back as it was afterwards.
  void run(int tool, const std::vector<int>& codes) {
    keys(codes);
    const Screen before = snapshot();
    tessaro::adjustpaintingtool(tool);
    expect_script_used_up();
    EXPECT_SCREEN_EQ_IN(snapshot(), before, support::ScreenPart(support::kAreaRect));
  }
};

// The key is put straight into the host queue instead of the script, so it must still be waiting
// after the call. Clearing it keeps it from reaching the next tool in the loop.
TEST_F(OptionDialog, ToolsWithoutOptionsOpenNoDialog) {
  for (const int tool : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14}) {
    const Screen before = snapshot();
    host::push_key('Y');
    tessaro::adjustpaintingtool(tool);
    EXPECT_SCREEN_EQ(snapshot(), before) << "tool " << tool;
    EXPECT_TRUE(host::key_waiting()) << "tool " << tool << " read a key";
    host::clear_keys();
  }
}

// start and result are the setting before and after the dialog, 1 for yes and 0 for no.
struct CylCase {
  const char* name;
  int start;
  std::vector<int> keys;
  int result;
};
class CylinderDialog : public OptionDialog, public ::testing::WithParamInterface<CylCase> {};

// Entry 24 holds the answer for tool 8. It is set before the run, so a case can tell a kept value
// from a newly typed one.
TEST_P(CylinderDialog, YesAndNo) {
  toolsettings[24] = static_cast<std::int16_t>(GetParam().start);
  run(8, GetParam().keys);
  EXPECT_EQ(toolsettings[24], GetParam().result);
}

// AREA-FILL's one field takes the same keys as CYLINDER's.
TEST_P(CylinderDialog, AreaFillTakesTheSameAnswers) {
  toolsettings[kFillUpToLevel] = static_cast<std::int16_t>(GetParam().start);
  run(7, GetParam().keys);
  EXPECT_EQ(toolsettings[kFillUpToLevel], GetParam().result);
}

TEST_F(OptionDialog, AreaFillStartsUpToTheFillLevel) {
  tessaro::inittoolsettings();
  EXPECT_EQ(toolsettings[kFillUpToLevel], 1);
}

// In LastAnswerWins the setting goes to 1 with Y and back to 0 with n; Q is ignored and RETURN
// accepts the 0.
INSTANTIATE_TEST_SUITE_P(Cases, CylinderDialog,
                         ::testing::Values(CylCase{"ReturnKeeps", 1, {kReturn}, 1},
                                           CylCase{"NoThenReturn", 1, {'N', kReturn}, 0},
                                           CylCase{"LowerCaseYes", 0, {'y', kReturn}, 1},
                                           CylCase{"LastAnswerWins", 0, {'Y', 'n', 'Q', kReturn}, 0},
                                           // Shift+F6 arrives as 0, 89 ('Y'): no answer.
                                           CylCase{"ExtendedKeyIsNoAnswer", 0, {kExt + 'Y', kReturn}, 0}),
                         [](const ::testing::TestParamInfo<CylCase>& info) {
                           return std::string(info.param.name);
                         });

// Sizes are numbers of up to two digits; the shape is 1 for rectangular and 0 for round.
struct DrawCase {
  const char* name;
  int size, rectangular;
  std::vector<int> keys;  // both fields
  int size_after, rectangular_after;
};
class FreehandDialog : public OptionDialog, public ::testing::WithParamInterface<DrawCase> {};

// Both settings are checked in each case, so a key meant for one field that changes the other is
// noticed.
TEST_P(FreehandDialog, SizeAndShape) {
  const DrawCase& c = GetParam();
  toolsettings[27] = static_cast<std::int16_t>(c.size);
  toolsettings[28] = static_cast<std::int16_t>(c.rectangular);
  run(9, c.keys);
  EXPECT_EQ(toolsettings[27], c.size_after);
  EXPECT_EQ(toolsettings[28], c.rectangular_after);
}

// Typing edits the two digits shown. From 10, one backspace leaves 1 and a 3 makes 13; from 23,
// one backspace leaves 2. A field left empty keeps the old size, a digit typed into a full field
// is dropped, a backspace in an empty one does nothing, and 99 is brought down to 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreehandDialog,
    ::testing::Values(
        DrawCase{"ReturnAtOnceKeepsTheSize", 10, 0, {kReturn, kReturn}, 10, 0},
        DrawCase{"TwoBackspacesKeepTheSize", 10, 0, {kBackspace, kBackspace, kReturn, kReturn}, 10, 0},
        DrawCase{"ASingleDigit", 10, 0, {kBackspace, kBackspace, '7', kReturn, kReturn}, 7, 0},
        DrawCase{
            "NinetyNineBecomesFifty", 10, 0, {kBackspace, kBackspace, '9', '9', kReturn, kReturn}, 50, 0},
        DrawCase{"NewUnits", 10, 0, {kBackspace, '3', kReturn, kReturn}, 13, 0},
        DrawCase{"TensLeftAlone", 23, 0, {kBackspace, kReturn, kReturn}, 2, 0},
        DrawCase{"DigitIntoFullSlotsIgnored", 10, 0, {'5', kReturn, kReturn}, 10, 0},
        DrawCase{"ThreeBackspacesThenDigits",
                 10,
                 0,
                 {kBackspace, kBackspace, kBackspace, '4', '2', kReturn, kReturn},
                 42,
                 0},
        DrawCase{
            "LettersIgnored", 10, 0, {'a', kBackspace, kBackspace, 'X', '0', '6', kReturn, kReturn}, 6, 0},
        DrawCase{"SquareBrush", 10, 0, {kReturn, 'y', kReturn}, 10, 1},
        DrawCase{"RoundBrush", 10, 1, {kReturn, 'N', kReturn}, 10, 0}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// The key list passes through size, font and thickness in that order, so a key's position among
// the RETURNs decides which field receives it.
struct TextCase {
  const char* name;
  int size, font, thickness;
  std::vector<int> keys;  // three fields
  int size_after, font_after, thickness_after;
};
class TextDialog : public OptionDialog, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextDialog, SizeFontThickness) {
  const TextCase& c = GetParam();
  toolsettings[30] = static_cast<std::int16_t>(c.size);
  toolsettings[31] = static_cast<std::int16_t>(c.font);
  toolsettings[32] = static_cast<std::int16_t>(c.thickness);
  run(10, c.keys);
  EXPECT_EQ(toolsettings[30], c.size_after);
  EXPECT_EQ(toolsettings[31], c.font_after);
  EXPECT_EQ(toolsettings[32], c.thickness_after);
}

// Size and thickness are single digits, each new one replacing the last: 4 then 6 gives 6. Fonts
// run from 0 to 10 and wrap at both ends. Up steps back and Down forward, so from 6 the keys Up,
// Up, Down, Up go through 5, 4 and 5 to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextDialog,
    ::testing::Values(
        TextCase{"ReturnsKeepAll", 8, 6, 3, {kReturn, kReturn, kReturn}, 8, 6, 3},
        TextCase{"LastSizeDigitCounts", 8, 6, 3, {'4', '6', kReturn, kReturn, kReturn}, 6, 6, 3},
        TextCase{"RightWrapsToDefault", 8, 10, 3, {kReturn, kRight, kReturn, kReturn}, 8, 0, 3},
        TextCase{"LeftWrapsToBold", 8, 0, 3, {kReturn, kLeft, kReturn, kReturn}, 8, 10, 3},
        TextCase{"UpAndDown", 8, 6, 3, {kReturn, kUp, kUp, kDown, kUp, kReturn, kReturn}, 8, 4, 3},
        // 'K' and 'M' are the scan codes of Left and Right.
        TextCase{"LettersKeepTheFont", 8, 6, 3, {kReturn, 'K', 'M', 'H', 'P', kReturn, kReturn}, 8, 6, 3},
        TextCase{"Thickness", 8, 6, 3, {kReturn, kReturn, '0', kReturn}, 8, 6, 0},
        TextCase{"DigitsOnlyInTheFontField", 8, 6, 3, {kReturn, '9', kReturn, '9', kReturn}, 8, 6, 9}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The pixels a text leaves in one colour, drawn in the default font on a
// field of colour 2, for comparing a dialog's field with what it must show.
Screen field_picture(int x, int y, int w, const char* text, int colour) {
  // This draws over the real screen, so it may be called only after the dialog has ended and its
  // shots are stored. An empty text gives the bare field, which is how a fully erased entry is
  // checked.
  resetviewport();
  fillbox(x, y, x + w, y + 8, 2);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  setcolor(colour);
  outtextxy(x, y, text);
  return snapshot();
}

// Both edges are included, so a width of 16 compares 17 columns and 9 rows. A mismatch ends this
// helper at its first differing pixel, but the calling test goes on.
void expect_same_field(const Screen& got, const Screen& want, int x, int y, int w) {
  for (int yy = y; yy <= y + 8; ++yy)
    for (int xx = x; xx <= x + w; ++xx) ASSERT_EQ(at(got, xx, yy), at(want, xx, yy)) << xx << "," << yy;
}

TEST_F(OptionDialog, AStartSizeOfFiveShowsAsZeroFive) {
  toolsettings[27] = 5;
  // Queued ahead of the keys, the shot shows the field before anything is typed.
  shot();
  keys({kReturn, kReturn});
  tessaro::adjustpaintingtool(9);
  ASSERT_EQ(backend.shots.size(), 1u);
  expect_same_field(backend.shots[0], field_picture(386, 235, 16, "05", 10), 386, 235, 16);
  EXPECT_EQ(toolsettings[27], 5);
}

// The three shots follow the entry 10 as it becomes 1, then empty, then 4. The field being edited
// is drawn in colour 10 and turns to 15 once RETURN settles it, where a typed 4 has no leading
// zero.
TEST_F(OptionDialog, SizeDigitsShowAsTyped) {
  toolsettings[27] = 10;
  keys({kBackspace});
  shot();
  keys({kBackspace});
  shot();
  keys({'4', kReturn});
  shot();  // the settled size, while the shape field waits
  keys({kReturn});
  tessaro::adjustpaintingtool(9);
  ASSERT_EQ(backend.shots.size(), 3u);
  expect_same_field(backend.shots[0], field_picture(386, 235, 16, "1", 10), 386, 235, 16);
  expect_same_field(backend.shots[1], field_picture(386, 235, 16, "", 10), 386, 235, 16);
  expect_same_field(backend.shots[2], field_picture(386, 235, 16, "4", 15), 386, 235, 16);
}

TEST_F(OptionDialog, TheFontFieldShowsTheFontName) {
  toolsettings[31] = 7;
  // Whatever style was current (the workspace leaves a stroked one), the
  // dialog draws in the 8 x 8 font.
  settextstyle(SMALL_FONT, HORIZ_DIR, 7);
  // This RETURN passes the size field, so the first shot shows the font field with its starting
  // value.
  keys({kReturn});
  shot();
  keys({kRight});
  shot();
  keys({kReturn, kReturn});
  tessaro::adjustpaintingtool(10);
  ASSERT_EQ(backend.shots.size(), 2u);
  // Eleven characters of 8 pixels fill the 88-pixel field. The shorter COMPLEX must also clear the
  // rest of the longer name, as the full width is compared.
  expect_same_field(backend.shots[0], field_picture(367, 244, 88, "TRIPLEX_SCR", 10), 367, 244, 88);
  expect_same_field(backend.shots[1], field_picture(367, 244, 88, "COMPLEX", 10), 367, 244, 88);
  // The label is 18 characters with its leading spaces, 144 pixels from column 215 to 358, and
  // must stay intact when the name beside it changes.
  expect_same_field(backend.shots[1], field_picture(215, 244, 143, "        FONT NAME:", 8), 215, 244, 143);
}

// Everything the dialogs draw stays on the window's face, inside the body
// frame; the title stays in the title bar.
TEST_F(OptionDialog, TextsFitTheWindow) {
  struct Dialog {
    int tool;
    std::vector<int> keys;
  };
  // Each list holds just enough RETURNs to leave the dialog with its values unchanged.
  const Dialog dialogs[] = {
      {7, {kReturn}}, {8, {kReturn}}, {9, {kReturn, kReturn}}, {10, {kReturn, kReturn, kReturn}}};
  for (const Dialog& d : dialogs) {
    // Two digits and the longest name make the fields as wide as they get.
    toolsettings[27] = 50;
    toolsettings[31] = 7;  // the longest font name
    shot();
    keys(d.keys);
    tessaro::adjustpaintingtool(d.tool);
    ASSERT_FALSE(backend.shots.empty());
    const Screen& s = backend.shots.back();
    // The scan reaches a little beyond the allowed parts but must stay within the window, because
    // the pattern around it contains the text colours too.
    for (int y = 160; y <= 320; ++y)
      for (int x = 170; x <= 470; ++x) {
        const int v = at(s, x, y);
        // Only the colours 8, 10 and 15 count as text here; other pixels belong to the window
        // itself.
        if (v != 8 && v != 10 && v != 15) continue;
        // The gap in rows 179 to 183 between title and body, and the columns left of 178 and right
        // of 462, must hold no text colour.
        const bool body = x >= 178 && x <= 462 && y >= 184 && y <= 312;
        const bool title = x >= 178 && x <= 462 && y >= 168 && y <= 178;
        EXPECT_TRUE(body || title) << "tool " << d.tool << ": text colour " << v << " at " << x << "," << y;
      }
    // Nothing of the dialog outside the window.
    backend.shots.clear();
  }
}

}  // namespace
}  // namespace modal_tools
