// The workspace layout: frames, faces, cells and pictures; the tool mark;
// the status line; the ROUND/LINEAR field; pointer zones; icon clicks.
#include "workspace/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "device_fixture.h"
#include "draw/primitives.h"
#include "screen/mouse.h"
#include "workspace/globals.h"
#include "workspace/palette.h"

using namespace tessaro;

namespace {

using tessaro::color;

class Layout : public wstest::Device {};

// Raised frames are light (3) on the top and left edges and dark (1) on the
// bottom and right; sunken frames the reverse.
void expect_frame(int x1, int y1, int x2, int y2, int width, bool sunken, const char* what) {
  const int tl = sunken ? 1 : 3, br = sunken ? 3 : 1;
  for (int i = 0; i < width; ++i) {
    // One pixel in the middle of each edge stands for the whole edge, so corners are not checked.
    // For the frame 0,0 to 30,30, ring 1 reads (15,1), (1,15), (15,29) and (29,15).
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    EXPECT_EQ(screen::pixels()[(y1 + i) * 640 + mx], tl) << what << " top ring " << i;
    EXPECT_EQ(screen::pixels()[my * 640 + x1 + i], tl) << what << " left ring " << i;
    EXPECT_EQ(screen::pixels()[(y2 - i) * 640 + mx], br) << what << " bottom ring " << i;
    EXPECT_EQ(screen::pixels()[my * 640 + x2 - i], br) << what << " right ring " << i;
  }
}

TEST_F(Layout, SetupiconsDrawsFramesFacesAndCells) {
  tessaro::setupicons();
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 2; ++c) {
      // Icons are numbered from 1, row by row, in two columns: row 4, column 1 is icon 10, with
      // its frame starting at (32,128). The pitch is 32 and the frame 31 wide, which leaves a
      // one-pixel gap.
      const std::string name = "icon " + std::to_string(2 * r + c + 1);
      expect_frame(32 * c, 32 * r, 32 * c + 30, 32 * r + 30, 2, false, name.c_str());
      EXPECT_EQ(px(32 * c + 2, 32 * r + 2), 2) << name << " face corner";
      EXPECT_EQ(px(32 * c + 28, 32 * r + 28), 2) << name << " face corner";
    }
  expect_frame(0, 224, 62, 468, 2, true, "colour bar");
  EXPECT_EQ(px(2, 300), 2);
  for (int k = 0; k < 16; ++k) {
    // Cells are 15 rows apart. Cell 3 has its frame on rows 272 to 285 and, inside the two rings,
    // its colour on rows 274 to 283.
    expect_frame(3, 227 + 15 * k, 59, 240 + 15 * k, 2, false, ("cell " + std::to_string(k)).c_str());
    EXPECT_EQ(count_not(5, 229 + 15 * k, 57, 238 + 15 * k, color[k]), 0) << "cell " << k;
  }
  expect_frame(64, 0, 639, 468, 2, true, "drawing area");
  expect_frame(64, 470, 575, 479, 1, true, "status line");
  expect_frame(577, 470, 639, 479, 1, true, "ROUND/LINEAR field");
  expect_frame(0, 470, 62, 479, 1, true, "swatch field");
  expect_frame(2, 472, 30, 477, 1, true, "foreground swatch");
  expect_frame(32, 472, 60, 477, 1, true, "background swatch");
  EXPECT_EQ(count_not(65, 471, 574, 478, 2), 0) << "empty status line";
  EXPECT_EQ(px(31, 474), 2) << "swatch field inside";
  // The inside spans x 66 to 637 and y 2 to 466, that is 572 by 465 pixels, and all of them must
  // still be black.
  EXPECT_EQ(count_of(66, 2, 637, 466, 0), 572 * 465) << "drawing area untouched";
}

TEST_F(Layout, IconPictures) {
  tessaro::setupicons();
  struct {
    int x, y, index;
    const char* what;
  } points[] = {
      {8, 5, 15, "BOX corner"},
      {22, 25, 15, "BOX corner"},
      {7, 5, 2, "BOX edge"},
      {47, 7, 15, "3D-BOX top triangle"},
      {42, 15, 3, "3D-BOX left"},
      {52, 15, 1, "3D-BOX right"},
      {47, 23, 0, "3D-BOX bottom"},
      {15, 47, 15, "ELLIPSE"},
      {46, 42, 15, "3D-ELLIPSE light"},
      {37, 46, 2, "3D-ELLIPSE face"},
      {50, 54, 1, "3D-ELLIPSE dark"},
      {47, 47, 3, "3D-ELLIPSE body"},
      {15, 80, 15, "POLYGON"},
      {49, 74, 15, "3D-POLYGON"},
      {47, 86, 1, "3D-POLYGON bottom"},
      {44, 80, 3, "3D-POLYGON left"},
      {40, 110, 0, "CYLINDER"},
      {42, 110, 1, "CYLINDER"},
      {44, 110, 3, "CYLINDER"},
      {45, 110, 15, "CYLINDER centre line"},
      {6, 140, 15, "FREEHAND start"},
      {24, 150, 15, "FREEHAND end"},
      {8, 168, 15, "GRAB bracket"},
      {22, 182, 15, "GRAB bracket"},
      {15, 168, 2, "GRAB gap"},
      {8, 175, 2, "GRAB gap"},
  };
  // Coordinates are screen pixels, so a point also fixes the icon's place: (47,7) falls in column
  // 1, row 0. Points expecting 2 check that the bare face shows there.
  for (const auto& p : points) EXPECT_EQ(px(p.x, p.y), p.index) << p.what << " (" << p.x << "," << p.y << ")";
  // The blob's slashes: white and black inside, nothing outside the face.
  EXPECT_GT(count_of(8, 104, 22, 118, 15), 20);
  // Each colour needs more than 20 of the 225 pixels in this 15x15 square; the exact pattern is
  // left open.
  EXPECT_GT(count_of(8, 104, 22, 118, 0), 20);
  // Captions in white within their faces.
  EXPECT_GT(count_of(34, 130, 60, 156, 15), 0) << "TEXT";
  EXPECT_GT(count_of(34, 162, 60, 188, 15), 0) << "CLR";
  EXPECT_GT(count_of(2, 194, 28, 220, 15), 0) << "LOAD";
  EXPECT_GT(count_of(34, 194, 60, 220, 15), 0) << "OK";
}

TEST_F(Layout, CaptionsStayInsideTheirFaces) {
  // Each caption drawn alone on a black screen must not spill off its face.
  struct {
    // This is the text's origin, which may lie outside the face: T starts at y 123 while its face
    // starts at 130. What counts is where the inked pixels land.
    int font, size, x, y;
    const char* text;
    int c;  // face column
    int r;  // face row
  } captions[] = {{TRIPLEX_SCR_FONT, 0, 38, 123, "T", 1, 4},
                  {SMALL_FONT, 5, 36, 167, "CLR", 1, 5},
                  {SMALL_FONT, 5, 8, 193, "LO", 0, 6},
                  {SMALL_FONT, 5, 8, 205, "AD", 0, 6},
                  {SMALL_FONT, 7, 37, 195, "OK", 1, 6}};
  for (const auto& cap : captions) {
    fillbox(0, 0, 639, 479, 0);
    setcolor(15);
    settextstyle(cap.font, HORIZ_DIR, cap.size);
    outtextxy(cap.x, cap.y, cap.text);
    const int x1 = 32 * cap.c + 2, y1 = 32 * cap.r + 2;
    const int inside = count_of(x1, y1, x1 + 26, y1 + 26, 15);
    EXPECT_GT(inside, 0) << cap.text;
    // The screen was cleared to black, so white can come from the caption alone. Equal counts for
    // the screen and the face mean that none lies outside.
    EXPECT_EQ(count_of(0, 0, 639, 479, 15), inside) << cap.text << " spills off its 27x27 face";
  }
}

TEST_F(Layout, SetpaintingtoolSinksOnlyTheGivenTool) {
  tessaro::setupicons();
  // 0 and 15 match none of the icons 1 to 14, so everything must be raised. The icons are not
  // redrawn between tools, so going from 1 to 9 also proves that 1 comes up again.
  for (int tool : {0, 1, 9, 14, 15}) {
    tessaro::setpaintingtool(tool);
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 2; ++c) {
        const int t = 2 * r + c + 1;
        EXPECT_EQ(px(32 * c + 15, 32 * r), t == tool ? 1 : 3) << "tool " << tool << ", icon " << t;
        EXPECT_EQ(px(32 * c + 15, 32 * r + 30), t == tool ? 3 : 1) << "tool " << tool << ", icon " << t;
      }
  }
}

// Draws text at (x, 471) with font 0 on a fresh status line: the reference.
std::vector<std::uint8_t> status_reference(int x, const char* text) {
  fillbox(65, 471, 574, 478, 2);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  setcolor(15);
  outtextxy(x, 471, text);
  // A copy of the whole screen, because the caller goes on drawing over the live pixels. Comparing
  // all of it also catches changes outside the status line.
  return std::vector<std::uint8_t>(screen::pixels(), screen::pixels() + 640 * 480);
}

TEST_F(Layout, ShowstatusCentresOnTheScreenMiddle) {
  tessaro::setupicons();
  struct {
    const char* text;
    // Characters are 8 pixels wide, so x is 320 minus 4 per character: 20 characters give 240, 26
    // give 216, and the empty text stays at 320.
    int x;
  } cases[] = {{"ABCDEFGHIJKLMNOPQRST", 240}, {"Press [ANYKEY] to continue", 216}, {"X", 316}, {"", 320}};
  for (const auto& c : cases) {
    const auto expected = status_reference(c.x, c.text);
    // Another colour goes over the reference text, so the comparison fails unless showstatus
    // clears the line itself.
    fillbox(65, 471, 574, 478, 9);
    tessaro::showstatus(c.text);
    EXPECT_SCREEN_EQ(snapshot(), expected) << c.text;
    EXPECT_EQ(getcolor(), 15);
  }
  tessaro::showstatus("");
  EXPECT_EQ(count_not(65, 471, 574, 478, 2), 0);
}

TEST_F(Layout, ShowstatusDoesNotCutALongText) {
  tessaro::setupicons();
  const std::string wide(70, 'W');  // 560 pixels from x = 40
  // Centring gives 320 - 4 * 70 = 40, and the text ends at pixel 599, past both ends of the line's
  // inside, 65 to 574.
  tessaro::showstatus(wide.c_str());
  EXPECT_GT(count_of(40, 471, 64, 478, 15), 0) << "runs over the swatch field";
  EXPECT_GT(count_of(575, 471, 599, 478, 15), 0) << "and over the ROUND/LINEAR field";
}

TEST_F(Layout, IdleTextIsThePrefixAndTheCreditName) {
  tessaro::resetstatus();
  // Taken before the reference overwrites the line. No icons are needed, since the rest of the
  // screen is the same in both pictures.
  const auto shown = snapshot();
  const std::string idle = std::string("Tessaro 2026  (c)  ") + tessaro::credit_name;
  EXPECT_TRUE(status_reference(320 - 4 * static_cast<int>(idle.size()), idle.c_str()) == shown);
}

TEST_F(Layout, ShowrndlinFollowsRound) {
  struct {
    int value, x;
    // Both words are centred on x 608: LINEAR is 48 pixels wide and starts at 584, ROUND is 40
    // wide and starts at 588. The -3 shows that a value other than 0 and 1 also reads as ROUND.
    const char* word;
  } cases[] = {{0, 584, "LINEAR"}, {1, 588, "ROUND"}, {-3, 588, "ROUND"}};
  for (const auto& c : cases) {
    fillbox(578, 471, 638, 478, 2);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(15);
    outtextxy(c.x, 471, c.word);
    const auto expected = snapshot();
    fillbox(578, 471, 638, 478, 6);
    tessaro::round = static_cast<std::int16_t>(c.value);
    tessaro::showrndlin();
    EXPECT_SCREEN_EQ(snapshot(), expected) << c.value;
  }
  // round is a global that outlives this test, so it is put back to 1 for the tests that follow.
  tessaro::round = 1;
}

TEST_F(Layout, SetMouseCursorChangesShapeOnlyOnAZoneChange) {
  static const std::uint16_t marker[32] = {};
  struct {
    // last is the zone the caller remembers and zone the one expected back: 1 inside the drawing
    // area (x 66 to 637, y 2 to 466), 0 elsewhere. The cases sit on both sides of each edge.
    int last, x, y, zone, hot_x;  // hot_x -1: shape untouched
  } cases[] = {
      {0, 66, 2, 1, 8},  {0, 65, 2, 0, -1},   {1, 637, 466, 1, -1}, {1, 638, 466, 0, 2},
      {1, 300, 1, 0, 2}, {1, 300, 467, 0, 2}, {0, 300, 200, 1, 8},  {1, 10, 10, 0, 2},
  };
  for (const auto& c : cases) {
    // Plants a hot spot of -1, which neither real shape has. If it is still there after the call,
    // no shape was set.
    graphicMouseCursor(-1, -1, marker);
    host::mouse_move_to(c.x, c.y);
    EXPECT_EQ(tessaro::SetMouseCursor(c.last), c.zone) << c.x << "," << c.y;
    EXPECT_EQ(host::pointer().hot_x, c.hot_x) << c.x << "," << c.y;
    if (c.hot_x == 8) {
      EXPECT_EQ(host::pointer().hot_y, 7);
    }
    if (c.hot_x == 2) {
      EXPECT_EQ(host::pointer().hot_y, 1);
    }
  }
}

class Clicks : public wstest::Device {
 protected:
  // The icons are drawn after the base set-up, so the tests can tell a raised edge from a sunken
  // one.
  void SetUp() override {
    wstest::Device::SetUp();
    tessaro::setupicons();
  }
};

TEST_F(Clicks, CodesOfCompletedClicks) {
  struct {
    // Icon t gives 9 + t, cell k gives 30 + k, and the right button adds 100. So a left click on
    // icon 14 gives 23, and a right click on cell 15 gives 30 + 15 + 100 = 145.
    int x, y, button, code;
  } cases[] = {
      {30, 460, 2, 145},  // right on cell 15
      {30, 230, 1, 30},   // left on cell 0
      {58, 239, 2, 130},  // right on cell 0, innermost pixel
      {48, 208, 1, 23},   // left on OKAY
      {15, 15, 2, 110},   // right on BOX
      {48, 176, 2, 121},  // right on GRAB
  };
  for (const auto& c : cases) {
    driver_start_at(c.x, c.y, c.button);
    // The hold and the release are scripted ahead; ChkIcons plays them while it waits for the
    // button to come up.
    idle(200);
    driver_buttons(0);
    EXPECT_EQ(tessaro::ChkIcons(), c.code) << c.x << "," << c.y;
    backend.clear();
  }
}

TEST_F(Clicks, BorderPixelsDoNotCount) {
  for (auto [x, y] :
       {std::pair{3, 230}, {59, 230}, {10, 227}, {10, 240}, {0, 15}, {30, 15}, {15, 0}, {62, 300}}) {
    driver_start_at(x, y, 1);
    const auto before = snapshot();
    EXPECT_EQ(tessaro::ChkIcons(), 0) << x << "," << y;
    EXPECT_SCREEN_EQ(snapshot(), before) << "nothing drawn for " << x << "," << y;
  }
}

TEST_F(Clicks, ReleasedOffTheIconGivesNothing) {
  driver_start_at(15, 15, 1);
  idle(200);
  driver_move(100, 100);  // off: raised again
  idle(5);
  driver_buttons(0);
  // The place of the release decides, not that of the press: the button came up at (100,100), in
  // the drawing area.
  EXPECT_EQ(tessaro::ChkIcons(), 0);
  EXPECT_EQ(px(15, 0), 3) << "raised after sliding off";
  // Sliding back on before the release completes the click, left sunken.
  driver_start_at(15, 15, 1);
  idle(200);
  driver_move(100, 100);
  idle(5);
  driver_move(16, 16);
  idle(5);
  driver_buttons(0);
  // Code 10 is the first icon with the left button, the same as for a click that did not slide
  // off.
  EXPECT_EQ(tessaro::ChkIcons(), 10);
  EXPECT_EQ(px(15, 0), 1) << "sunken after the click";
}

}  // namespace
