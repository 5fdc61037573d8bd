// The pointer position a tool sees around its limits and its press: a lifted
// limit lets the position follow the real pointer again, and a tool's first
// sample is where its press was.
#include <gtest/gtest.h>

#include "host/mouse_driver.h"
#include "screen/mouse.h"

namespace {

constexpr int kLeft = 66, kTop = 2, kRight = 637, kBottom = 466;

class PointerFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_mouse_driver();
    ASSERT_EQ(SetupMouse(0x1F), 0);
  }
  void TearDown() override {
    host::mouse_set_buttons(0);
    host::reset_mouse_driver();
  }
  // Reads x and y as the program does, as one sample.
  std::pair<int, int> sample() {
    int x = M_xpos;
    int y = M_ypos;
    return {x, y};
  }
};

TEST_F(PointerFollow, ALiftedLimitLetsThePositionFollowTheRealPointer) {
  setmouselimit(kLeft, kTop, kRight, kBottom);
  host::mouse_move_to(10, 470);  // left the area while confined
  EXPECT_EQ(sample(), std::make_pair(kLeft, kBottom));
  resetmouselimit();
  EXPECT_EQ(sample(), std::make_pair(10, 470));
  // Narrowing again takes the real pointer into the new limits.
  setmouselimit(100, 100, 200, 200);
  EXPECT_EQ(sample(), std::make_pair(100, 200));
}

TEST_F(PointerFollow, AToolsFirstSampleIsWhereThePressWas) {
  host::mouse_move_to(200, 100);
  host::mouse_set_buttons(1);
  host::mouse_move_to(260, 120);  // moved on before the tool looked
  replay_press(kLeft, kTop, kRight, kBottom);
  EXPECT_EQ(M_buttonstatus, 1);  // button reads do not end the replay
  EXPECT_EQ(sample(), std::make_pair(200, 100));
  EXPECT_EQ(sample(), std::make_pair(260, 120));
}

TEST_F(PointerFollow, ThePressIsHeldWithinTheLimits) {
  host::mouse_move_to(20, 100);  // a press just off the area
  host::mouse_set_buttons(1);
  replay_press(kLeft, kTop, kRight, kBottom);
  EXPECT_EQ(sample(), std::make_pair(kLeft, 100));
}

TEST_F(PointerFollow, AReleaseBeforeTheFirstSampleShowsThePointerAsItIs) {
  host::mouse_move_to(200, 100);
  host::mouse_set_buttons(1);
  host::mouse_move_to(260, 120);
  replay_press(kLeft, kTop, kRight, kBottom);
  host::mouse_move_to(280, 130);
  host::mouse_set_buttons(0);  // a tool that reads after the release (TEXT)
  EXPECT_EQ(sample(), std::make_pair(280, 130));
}

TEST_F(PointerFollow, AnOldPressIsNotReplayed) {
  host::mouse_move_to(200, 100);
  host::mouse_set_buttons(1);
  for (int i = 0; i < 50; ++i) (void)static_cast<int>(M_buttonstatus);  // a dialog held the button
  host::mouse_move_to(300, 300);
  replay_press(kLeft, kTop, kRight, kBottom);
  EXPECT_EQ(sample(), std::make_pair(300, 300));
}

}  // namespace
