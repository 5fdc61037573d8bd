// The text tool: where the text lands, how thick it gets, which level it
// takes, and how the typed keys make the text.
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "modal_tool_driver.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

namespace modal_tools {
namespace {

using tessaro::Textdraw;
using tessaro::toolsettings;

constexpr int kForeground = 15, kBackground = 7;
constexpr int kAreaColour = 4;  // what the drawing area is cleared to: no ink of the tests

void clear_area() {
  tessaro::setdrawingviewport();
  fillbox(0, 0, 571, 464, kAreaColour);
}

// The picture the tool must leave: each character drawn once with its
// reference point T right and T below where the first copy goes, then every
// stroke widened by T pixels to each side (a square dilation). The first
// copy of the first character sits at the press column, 1 + yd rows above
// the press row; each character advances by its width plus 2T.
Screen expected_text(const std::string& text, int font, int size, int thickness, int px, int py, int ink) {
  clear_area();
  settextstyle(font, HORIZ_DIR, size + 1);
  setcolor(1);  // anything but the area colour
  const int yd = getcharYdist(font, size + 1);
  int x = px - 66 + thickness;
  const int y = py - 3 - yd + thickness;
  for (char c : text) {
    const char one[2] = {c, 0};
    outtextxy(x, y, one);
    x += textwidth(one) + 2 * thickness;
  }
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  const Screen thin = snapshot();
  clear_area();
  Screen out = snapshot();
  for (int sy = 2; sy <= 466; ++sy)
    for (int sx = 66; sx <= 637; ++sx) {
      if (at(thin, sx, sy) == kAreaColour) continue;
      for (int dy = -thickness; dy <= thickness; ++dy)
        for (int dx = -thickness; dx <= thickness; ++dx) {
          const int tx = sx + dx, ty = sy + dy;
          if (tx >= 66 && tx <= 637 && ty >= 2 && ty <= 466) out[ty * geometry::kScreenWidth + tx] = ink;
        }
    }
  return out;
}

// The drawing area, and everything outside it except the status line,
// which the tool writes the typed text into.
const support::ScreenPart kArea(support::kAreaRect);
const support::ScreenPart kOutside =
    support::ScreenPart().except(support::kAreaRect).except({64, 470, 575, 479});

class TextTool : public ModalToolTest {
 protected:
  void run_text(int buttons_at_press, int px, int py) {
    start_at(px, py, buttons_at_press);
    buttons(0);
    for (const int k : keys) {
      if (k >= 0x100)
        extended(k - 0x100);
      else
        key(k);
    }
    clear_area();
    Textdraw(kForeground, kBackground);
    expect_script_used_up();
  }
  void set_options(int size, int font, int thickness) {
    toolsettings[30] = static_cast<std::int16_t>(size);
    toolsettings[31] = static_cast<std::int16_t>(font);
    toolsettings[32] = static_cast<std::int16_t>(thickness);
  }
  std::vector<int> keys;
};

struct PlacementCase {
  const char* name;
  int size, font, thickness;
  const char* text;
  int px, py;
  int buttons;  // at the press: 1 left, 2 right
};

class TextPlacement : public TextTool, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(TextPlacement, DrawsTheThickenedTextFromThePressPoint) {
  const PlacementCase& c = GetParam();
  set_options(c.size, c.font, c.thickness);
  const int ink = tessaro::color[c.buttons == 1 ? kForeground : kBackground];
  const Screen want = expected_text(c.text, c.font, c.size, c.thickness, c.px, c.py, ink);
  ASSERT_GT(support::count_differences(want, snapshot(), kArea), 0) << "the expected text is empty";

  for (const char ch : std::string(c.text)) keys.push_back(static_cast<unsigned char>(ch));
  keys.push_back(13);
  const Screen before = snapshot();
  run_text(c.buttons, c.px, c.py);
  const Screen got = snapshot();
  EXPECT_SCREEN_EQ_IN(got, want, kArea);
  EXPECT_SCREEN_EQ_IN(got, before, kOutside);
  // The text style is back at the default font, size 0 (8 x 8 cells).
  EXPECT_EQ(textwidth("W"), 8);
  EXPECT_EQ(textheight("W"), 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextPlacement,
                         ::testing::Values(
                             // The start options: size 9, 49 copies, advance = width + 6.
                             PlacementCase{"StartOptions", 8, SIMPLEX_FONT, 3, "Ab", 200, 200, 1},
                             // Thickness 0: every character once, side by side at its own width.
                             PlacementCase{"ThinSansSerif", 4, SANS_SERIF_FONT, 0, "Hil", 120, 100, 1},
                             // The bitmap font has no vertical offset: the first copy sits one
                             // pixel above the press point.
                             PlacementCase{"DefaultFontThin", 0, DEFAULT_FONT, 0, "Xy", 300, 300, 1},
                             PlacementCase{"DefaultFontThick", 1, DEFAULT_FONT, 2, "Q", 300, 300, 1},
                             // The right button writes the background level.
                             PlacementCase{"RightButton", 5, TRIPLEX_FONT, 1, "Tz", 150, 250, 2},
                             PlacementCase{"LargestThickest", 9, GOTHIC_FONT, 9, "W", 200, 120, 1}),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TextOffsets, TheBitmapFontHasNoVerticalOffset) {
  for (int size = 1; size <= 10; ++size) EXPECT_EQ(getcharYdist(DEFAULT_FONT, size), 0) << size;
}

struct KeysCase {
  const char* name;
  std::vector<int> keys;  // codes; 0x100 + scan code for an extended key
  std::string text;       // what is drawn
};

class TextKeys : public TextTool, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(TextKeys, TypedKeysMakeTheText) {
  const KeysCase& c = GetParam();
  set_options(0, DEFAULT_FONT, 0);
  const Screen want = expected_text(c.text, DEFAULT_FONT, 0, 0, 100, 100, tessaro::color[kForeground]);
  keys = c.keys;
  run_text(1, 100, 100);
  EXPECT_SCREEN_EQ_IN(snapshot(), want, kArea);
}

std::vector<int> repeat(int code, int n, std::vector<int> tail) {
  std::vector<int> v(n, code);
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextKeys,
    ::testing::Values(KeysCase{"ReturnAtOnceDrawsNothing", {13}, ""},
                      KeysCase{"BackspaceOnEmptyChangesNothing", {8, 8, 'A', 13}, "A"},
                      KeysCase{"BackspaceDeletesTheLast", {'A', 'B', 8, 'C', 13}, "AC"},
                      KeysCase{"EscDrawsNothing", {'A', 'B', 27}, ""},
                      KeysCase{"ExtendedKeysAddNothing", {0x100 + 75, 'A', 0x100 + 77, 0x100 + 72, 13}, "A"},
                      KeysCase{"AtMost64Characters", repeat('I', 70, {13}), std::string(64, 'I')},
                      KeysCase{"BackspaceAtTheLimit", repeat('I', 66, {8, 'O', 13}),
                               std::string(63, 'I') + "O"}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

TEST_F(TextTool, EchoesTheTextInTheStatusLine) {
  set_options(0, DEFAULT_FONT, 0);
  start_at(100, 100, 1);
  buttons(0);
  type("AB");
  shot();
  key(13);
  Textdraw(kForeground, kBackground);
  expect_script_used_up();
  ASSERT_EQ(backend.shots.size(), 1u);
  resetviewport();
  tessaro::showstatus("AB");
  const Screen want = snapshot();
  EXPECT_SCREEN_EQ_IN(backend.shots[0], want, support::ScreenPart({64, 470, 575, 479}));
}

TEST_F(TextTool, TextRunningPastTheAreaIsClipped) {
  set_options(9, TRIPLEX_FONT, 0);
  const int ink = tessaro::color[kForeground];
  const Screen want = expected_text("WWW", TRIPLEX_FONT, 9, 0, 600, 440, ink);
  keys = {'W', 'W', 'W', 13};
  // Mark the frame around the area so that a stray pixel shows.
  resetviewport();
  fillbox(0, 0, 639, 479, 3);
  const Screen before = snapshot();
  run_text(1, 600, 440);
  const Screen got = snapshot();
  EXPECT_SCREEN_EQ_IN(got, before, kOutside);
  EXPECT_SCREEN_EQ_IN(got, want, kArea);
  EXPECT_GT(support::count_differences(got, before, kArea), 0);
}

}  // namespace
}  // namespace modal_tools
