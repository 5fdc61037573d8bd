// Where the live view's window goes on displays of several sizes.
#include "host/live_placement.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace {

// The tests place a second window next to a main one inside the usable area of a display. A row
// holds the main window, the usable area and the exact rectangle wanted; the test compares the two
// and also checks that the result does not leave the usable area.
struct Placement {
  const char* what;
  host::Rect main, usable, want;
};

class LivePlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(LivePlacement, FitsTheUsableArea) {
  const Placement& p = GetParam();
  const host::Rect r = host::place_live_view(p.main, p.usable, 8, 320, 240);
  EXPECT_EQ(r.x, p.want.x);
  EXPECT_EQ(r.y, p.want.y);
  EXPECT_EQ(r.w, p.want.w);
  EXPECT_EQ(r.h, p.want.h);
  EXPECT_GE(r.x, p.usable.x);
  EXPECT_GE(r.y, p.usable.y);
  EXPECT_LE(r.x + r.w, p.usable.x + p.usable.w);
  EXPECT_LE(r.y + r.h, p.usable.y + p.usable.h);
}

// The gap is 8: on the right x is 100 + 640 + 8 = 748, on the left 1200 - 8 - 640 = 552. In the
// last row x is -300 + 640 + 8 = 348, and y = 500 is pulled up to 768 - 480 = 288 so that the full
// height fits.
INSTANTIATE_TEST_SUITE_P(
    Table, LivePlacement,
    ::testing::Values(
        Placement{"room on the right", {100, 100, 640, 480}, {0, 0, 1920, 1080}, {748, 100, 640, 480}},
        Placement{"room on the left only", {1200, 100, 640, 480}, {0, 0, 1920, 1080}, {552, 100, 640, 480}},
        Placement{"room below", {0, 0, 640, 480}, {0, 0, 1000, 1000}, {0, 488, 640, 480}},
        Placement{"half the size beside", {0, 0, 640, 480}, {0, 0, 1000, 600}, {648, 0, 320, 240}},
        Placement{"half the size below", {320, 272, 640, 480}, {0, 0, 1280, 1024}, {320, 760, 320, 240}},
        Placement{"centred on 1024x768: over the far side",
                  {192, 144, 640, 480},
                  {0, 0, 1024, 768},
                  {512, 144, 320, 240}},
        Placement{"filling the display", {0, 32, 1280, 960}, {0, 0, 1280, 1024}, {640, 32, 640, 480}},
        Placement{"a panel on top", {0, 40, 640, 480}, {0, 40, 1280, 700}, {648, 40, 320, 240}},
        Placement{
            "main partly off the display", {-300, 500, 640, 480}, {0, 0, 1024, 768}, {348, 288, 640, 480}}),
    [](const ::testing::TestParamInfo<Placement>& info) {
      return support::case_name(info.index, info.param.what);
    });

}  // namespace
