/*
 * Checks hit testing, button codes, the click tracking of CheckIcon and the drawing of Icon. For
 * clicks, a scripted mouse is installed as the host backend: each poll made by the code under test
 * moves the script along and publishes the pointer and buttons in the shared M_ variables. A
 * press, slide and release can thus play out within one CheckIcon call. The fixture removes the
 * backend and clears those variables after each test.
 */
#include "draw/widgets.h"

#include <vector>

#include "draw/primitives.h"
#include "geometry/geometry.h"
#include "host/host.h"
#include "host/mouse_driver.h"
#include "screen/device_fixture.h"
#include "screen/mouse.h"

using namespace tessaro;

namespace {

// A mouse that follows a script: each state holds for a number of polls,
// and after the last one both buttons stay up.
struct MouseStep {
  int x, y, buttons, polls;
};

class ScriptedMouse : public host::Backend {
 public:
  // The first step takes effect at once, so the pointer and buttons are already set before the
  // first poll.
  explicit ScriptedMouse(std::vector<MouseStep> steps) : steps_(std::move(steps)) { apply(); }
  void poll(bool) override {
    // A step of 20 polls gives way on the 20th. The size check comes first, so nothing is counted
    // or applied once the script is over.
    if (next_ < steps_.size() && --left_ <= 0) {
      ++next_;
      apply();
    }
  }
  // Returns at once, so waiting costs the tests no real time.
  void sleep_ms(unsigned) override {}

 private:
  void apply() {
    if (next_ >= steps_.size()) {
      // Only the buttons change: the release happens wherever the last step left the pointer.
      M_buttonstatus.store(0);
      return;
    }
    const MouseStep& s = steps_[next_];
    M_xpos.store(s.x);
    M_ypos.store(s.y);
    M_buttonstatus.store(s.buttons);
    left_ = s.polls;
  }
  std::vector<MouseStep> steps_;
  std::size_t next_ = 0;
  int left_ = 0;
};

class Widgets : public DeviceTest {
 protected:
  void TearDown() override {
    host::install_backend(nullptr);
    M_xpos.store(0);
    M_ypos.store(0);
    M_buttonstatus.store(0);
    DeviceTest::TearDown();
  }
  // Runs CheckIcon on the button (100,100)-(130,130) under the script.
  int click(std::vector<MouseStep> steps, int mask, int redraw = 0) {
    ScriptedMouse mouse(std::move(steps));
    host::install_backend(&mouse);
    const int code = CheckIcon(100, 100, 130, 130, 2, 3, 1, redraw, mask);
    // The mouse is a local object, so it must be uninstalled before the function returns.
    host::install_backend(nullptr);
    return code;
  }
  // 1 when the button's frame is drawn sunken, 0 raised, -1 not drawn.
  static int frame() {
    // One point on the top edge and one on the right edge are enough: dark 1 above with light 3 at
    // the right means sunken, the reverse raised.
    if (at(115, 100) == 1 && at(130, 115) == 3) return 1;
    if (at(115, 100) == 3 && at(130, 115) == 1) return 0;
    return -1;
  }
};

constexpr int kIn = 115, kOut = 200;

}  // namespace

TEST(InBox, StrictlyInsideAnyCornerOrder) {
  struct Case {
    int x, y, result;
  };
  // The borders 10 and 20 count as outside; 11 and 19 are the outermost hits.
  for (const Case& c : {Case{15, 15, 1}, Case{11, 11, 1}, Case{19, 19, 1}, Case{10, 15, 0}, Case{20, 15, 0},
                        Case{15, 10, 0}, Case{15, 20, 0}, Case{9, 15, 0}, Case{15, 21, 0}}) {
    EXPECT_EQ(InBox(c.x, c.y, 10, 10, 20, 20), c.result) << c.x << "," << c.y;
    EXPECT_EQ(InBox(c.x, c.y, 20, 20, 10, 10), c.result) << c.x << "," << c.y << " swapped corners";
    EXPECT_EQ(InBox(c.x, c.y, 20, 10, 10, 20), c.result) << c.x << "," << c.y << " mixed corners";
  }
}

TEST(ChkButton, MaskAndRightWins) {
  struct Case {
    int buttons, mask, code;
  };
  // The left button answers 6 and the right 0x18. Sharing a single bit with the mask is enough for
  // the full code: mask 2 still yields 6. With both buttons down, right wins unless the mask
  // excludes it, as mask 6 does.
  for (const Case& c : {Case{0, 0x1E, 0}, Case{1, 0x1E, 6}, Case{2, 0x1E, 0x18}, Case{3, 0x1E, 0x18},
                        Case{1, 6, 6}, Case{2, 6, 0}, Case{3, 6, 6}, Case{1, 0x18, 0}, Case{3, 0x18, 0x18},
                        Case{1, 2, 6}, Case{2, 8, 0x18}}) {
    M_buttonstatus.store(c.buttons);
    EXPECT_EQ(ChkButton(c.mask), c.code) << c.buttons << " mask " << c.mask;
  }
  M_buttonstatus.store(0);
}

TEST_F(Widgets, PointerOutsideOrNoButtonReturnsAtOnce) {
  EXPECT_EQ(click({{100, kIn, 1, 1000}}, 0x1E), 0) << "edge pixel is outside";
  // No frame pixels at all: a refused press must not draw the button.
  EXPECT_EQ(nonzero(), 0);
  EXPECT_EQ(click({{kIn, kIn, 0, 1000}}, 0x1E), 0);
  EXPECT_EQ(nonzero(), 0);
  EXPECT_EQ(click({{kIn, kIn, 2, 1000}}, 6), 0) << "right button not allowed";
  EXPECT_EQ(nonzero(), 0);
}

TEST_F(Widgets, PressAndReleaseInsideCountsAndLeavesFrameSunken) {
  EXPECT_EQ(click({{kIn, kIn, 1, 20}}, 0x1E), 6);
  EXPECT_EQ(frame(), 1);
}

TEST_F(Widgets, RedrawFlagRaisesTheFrameAfterAClick) {
  EXPECT_EQ(click({{kIn, kIn, 2, 20}}, 0x1E, 1), 0x18);
  EXPECT_EQ(frame(), 0);
}

TEST_F(Widgets, SlidingOutCancelsSlidingBackSinks) {
  // Where the release happens decides: after sliding out the result is 0 with the frame raised
  // again, and the second script, which comes back in first, counts as a click.
  EXPECT_EQ(click({{kIn, kIn, 1, 20}, {kOut, kIn, 1, 20}}, 0x1E), 0);
  EXPECT_EQ(frame(), 0);
  SetUp();
  EXPECT_EQ(click({{kIn, kIn, 1, 20}, {kOut, kIn, 1, 20}, {kIn, 120, 1, 20}}, 0x1E), 6);
  EXPECT_EQ(frame(), 1);
}

TEST_F(Widgets, BothButtonsCodeOfTheLastPass) {
  // The code follows the buttons still held just before the final release, not those first
  // pressed.
  EXPECT_EQ(click({{kIn, kIn, 3, 30}}, 0x1E), 0x18) << "released together: right wins";
  EXPECT_EQ(click({{kIn, kIn, 3, 30}, {kIn, kIn, 1, 30}}, 0x1E), 6) << "right released first";
  EXPECT_EQ(click({{kIn, kIn, 3, 30}, {kIn, kIn, 2, 30}}, 0x1E), 0x18) << "left released first";
}

TEST_F(Widgets, IconDrawsFrameFaceAndCentredCaption) {
  setcolor(7);
  Icon(176, 166, 464, 180, 2, 1, 2, 15, 3, 1, "TITLE");
  EXPECT_EQ(getcolor(), 7);
  EXPECT_EQ(at(300, 166), 1) << "sunken: top edge dark";
  EXPECT_EQ(at(300, 180), 3);
  EXPECT_EQ(at(178, 168), 2) << "face";
  // The caption's pixels sit where the formula puts its top-left corner.
  const int x = (176 + 464 - textwidth("TITLE")) / 2 + 1, y = (166 + 180 - textheight("TITLE")) / 2 + 1;
  const auto icon = snapshot();
  SetUp();
  // Rebuilds just the face and caption by hand; the comparison stays within the face, so the
  // missing frame does not matter.
  fillbox(178, 168, 462, 178, 2);
  setcolor(15);
  outtextxy(x, y, "TITLE");
  for (int py = 168; py <= 178; ++py)
    for (int px = 178; px <= 462; ++px)
      ASSERT_EQ(at(px, py), icon[py * geometry::kScreenWidth + px]) << px << "," << py;
}

TEST_F(Widgets, IconWithWideCaptionSpillsOverBothSides) {
  const char* wide = "A CAPTION FAR WIDER THAN ITS BUTTON";
  Icon(300, 100, 320, 120, 2, 0, 2, 15, 3, 1, wide);
  int left = 640, right = -1;
  for (int y = 100; y <= 120; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x)
      if (at(x, y) == 15) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_LT(left, 300);
  EXPECT_GT(right, 320);
  // The centring formula puts the middle at (300 + 320) / 2 + 1 = 311. The slack allows for blank
  // columns at the edges of the outer letters.
  EXPECT_NEAR((left + right) / 2, 311, 4);
}
