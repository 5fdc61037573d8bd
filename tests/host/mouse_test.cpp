// The mouse driver and the program's mouse calls over it.
#include "screen/mouse.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/mouse_driver.h"

namespace {

// The program's mouse calls are driven through a simulated driver: the tests move the pointer and
// set buttons on the host side, the driver calls the installed handler, and the handler from
// SetupMouse keeps M_xpos, M_ypos and M_buttonstatus current. Driver, globals and the list of
// recorded calls outlive a single test, so the fixture resets them first. Further tests draw the
// pointer into a frame buffer and check that x and y read in turn belong together.
struct Call {
  std::uint16_t ax, bx, cx, dx;
  bool operator==(const Call&) const = default;
};
// Global because the handler is a plain function that gets only the four register values and has
// no way to be handed a test object.
std::vector<Call> g_calls;
void recorder(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
  g_calls.push_back({ax, bx, cx, dx});
}

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_mouse_driver();
    g_calls.clear();
    M_xpos.store(0);
    M_ypos.store(0);
    M_buttonstatus.store(0);
  }
  void TearDown() override { host::reset_mouse_driver(); }
};

TEST_F(Mouse, SetupInstallsTheHandlerShowsThePointerAndReadsThePosition) {
  // SetupMouse returns 0 on success and 1 without a driver.
  ASSERT_EQ(SetupMouse(0x1F), 0);
  EXPECT_TRUE(host::pointer().visible);
  // peek looks at the stored value without polling the host, so this is what SetupMouse itself
  // left: the centre of the 640x480 screen.
  EXPECT_EQ(M_xpos.peek(), 320);
  EXPECT_EQ(M_ypos.peek(), 240);
  host::mouse_move_to(100, 50);
  host::mouse_set_buttons(2);
  EXPECT_EQ(M_xpos, 100);
  EXPECT_EQ(M_ypos, 50);
  EXPECT_EQ(M_buttonstatus, 2);
}

// The event bits are 1 for movement, 2 and 4 for left pressed and released, 8 and 16 for right
// pressed and released. bx holds the buttons after the change: going from 1 to 3 reports only 8,
// with bx = 3. Going from 3 to 0 releases both in a single call, 4 | 16.
TEST_F(Mouse, HandlerGetsEventBitsButtonsAndPosition) {
  Minsthandler(0x1F, recorder);
  host::mouse_move_to(10, 20);
  host::mouse_set_buttons(1);
  host::mouse_set_buttons(3);
  host::mouse_set_buttons(0);
  host::mouse_move_to(10, 20);  // no movement, no event
  EXPECT_EQ(g_calls,
            (std::vector<Call>{{1, 0, 10, 20}, {2, 1, 10, 20}, {8, 3, 10, 20}, {4 | 16, 0, 10, 20}}));
}

TEST_F(Mouse, HandlerOnlyHearsTheEventsOfItsMask) {
  Minsthandler(2 | 4, recorder);  // left button only
  host::mouse_move_to(5, 5);
  host::mouse_set_buttons(2);
  host::mouse_set_buttons(3);
  host::mouse_set_buttons(0);
  // The mask decides whether the handler is called, not which bits it sees: the final call comes
  // for bit 4 and carries 16 as well. The move was not reported, yet its position 5,5 arrives with
  // the next event.
  EXPECT_EQ(g_calls, (std::vector<Call>{{2, 3, 5, 5}, {4 | 16, 0, 5, 5}}));
}

struct LimitCase {
  int x1, y1, x2, y2;
};

class MouseLimits : public Mouse, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(MouseLimits, ConfineThePointerWhateverTheCornerOrder) {
  SetupMouse(0x1F);
  const LimitCase& c = GetParam();
  setmouselimit(c.x1, c.y1, c.x2, c.y2);
  // The centre lies inside; the corners of the screen are pulled in.
  host::mouse_move_to(0, 0);
  EXPECT_EQ(M_xpos, 66);
  EXPECT_EQ(M_ypos, 2);
  host::mouse_move_to(639, 479);
  EXPECT_EQ(M_xpos, 637);
  EXPECT_EQ(M_ypos, 466);
  host::mouse_move_to(300, 200);
  EXPECT_EQ(M_xpos, 300);
  EXPECT_EQ(M_ypos, 200);
  resetmouselimit();
  host::mouse_move_to(639, 479);
  EXPECT_EQ(M_xpos, 639);
  EXPECT_EQ(M_ypos, 479);
}

// The four rows name the same rectangle, 66,2 to 637,466, by different pairs of opposite corners,
// which is why the test can expect fixed numbers.
INSTANTIATE_TEST_SUITE_P(Corners, MouseLimits,
                         ::testing::Values(LimitCase{66, 2, 637, 466}, LimitCase{637, 466, 66, 2},
                                           LimitCase{637, 2, 66, 466}, LimitCase{66, 466, 637, 2}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                           const LimitCase& c = info.param;
                           return "From" + std::to_string(c.x1) + "_" + std::to_string(c.y1) + "To" +
                                  std::to_string(c.x2) + "_" + std::to_string(c.y2);
                         });

TEST_F(Mouse, NewLimitsPullThePointerInAndTellTheHandler) {
  SetupMouse(0x1F);
  host::mouse_move_to(10, 470);
  // The pointer stands at 10,470, outside the new area. Setting the limits moves it to the nearest
  // point inside, 66,466, and the globals follow without any movement of the mouse.
  setmouselimit(66, 2, 637, 466);
  EXPECT_EQ(M_xpos, 66);
  EXPECT_EQ(M_ypos, 466);
  // Service 7 alone already moves x.
  host::MouseRegs r;
  // Service 7 sets the horizontal range from cx to dx. The pointer is at x = 66, so a range of 100
  // to 200 takes it to 100.
  r.ax = 7;
  r.cx = 100;
  r.dx = 200;
  host::int33(r);
  EXPECT_EQ(M_xpos, 100);
}

struct VisibilityCase {
  const char* calls;  // s = Mshow, h = Mhide, after SetupMouse (visible)
  bool visible;
};

class MouseVisibility : public Mouse, public ::testing::WithParamInterface<VisibilityCase> {};

// Hides add up, so two of them need two shows. Shows beyond visible do not add up: after "ss" a
// single hide is enough to make the pointer vanish.
TEST_P(MouseVisibility, FollowsTheCounter) {
  SetupMouse(0x1F);
  for (const char* p = GetParam().calls; *p; ++p) (*p == 's' ? Mshow : Mhide)();
  EXPECT_EQ(host::pointer().visible, GetParam().visible) << GetParam().calls;
}

INSTANTIATE_TEST_SUITE_P(Calls, MouseVisibility,
                         ::testing::Values(VisibilityCase{"", true}, VisibilityCase{"h", false},
                                           VisibilityCase{"hhs", false}, VisibilityCase{"hhss", true},
                                           VisibilityCase{"ss", true}, VisibilityCase{"ssh", false},
                                           VisibilityCase{"sssshs", true}),
                         [](const ::testing::TestParamInfo<VisibilityCase>& info) {
                           return *info.param.calls ? std::string("Calls_") + info.param.calls
                                                    : std::string("NoCalls");
                         });

TEST_F(Mouse, ResetLeavesThePointerHidden) {
  // Mreset returns 2 here and 0 when there is no driver. It leaves the counter one step below
  // visible, so one Mshow brings the pointer back.
  EXPECT_EQ(Mreset(), 2);
  EXPECT_FALSE(host::pointer().visible);
  Mshow();
  EXPECT_TRUE(host::pointer().visible);
}

TEST_F(Mouse, WithoutADriverSetupSaysSoOnceAndTheGlobalsStayZero) {
  host::set_mouse_present(false);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SetupMouse(0x1F), 1);
  // The exact comparison also shows that the message is printed just once.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot initialize mouse.\n");
  EXPECT_EQ(Mreset(), 0);
  host::mouse_move_to(100, 100);
  host::mouse_set_buttons(1);
  EXPECT_EQ(M_xpos, 0);
  EXPECT_EQ(M_ypos, 0);
  EXPECT_EQ(M_buttonstatus, 0);
  EXPECT_FALSE(host::pointer().visible);
  // Puts the driver back for the tests that follow.
  host::set_mouse_present(true);
}

TEST_F(Mouse, ShapeAndHotSpotReachThePointerView) {
  SetupMouse(0x1F);
  graphicMouseCursor(8, 7, crosshair_shape);
  host::PointerView v = host::pointer();
  EXPECT_EQ(v.hot_x, 8);
  EXPECT_EQ(v.hot_y, 7);
  // The shape is 32 words: 16 rows of the screen mask, then 16 rows of the cursor mask. Index 7
  // and index 16 + 7 are therefore the same row in the two masks.
  EXPECT_EQ(v.shape[7], 0x8080);
  EXPECT_EQ(v.shape[16 + 7], 0x2A2A);
  graphicMouseCursor(-3, -1, arrow_shape);  // signed bytes stay signed
  EXPECT_EQ(host::pointer().hot_x, -3);
  EXPECT_EQ(host::pointer().hot_y, -1);
}

TEST_F(Mouse, CompositingCombinesTheMasksWithTheScreen) {
  host::PointerView v;
  v.visible = true;
  v.x = 100;
  v.y = 50;
  v.hot_x = 2;
  v.hot_y = 1;
  v.shape.fill(0xFFFF);  // transparent everywhere but row 0
  v.shape[0] = 0x3FFF;   // s: 0 0 1 1 ...
  v.shape[16] = 0x5000;  // c: 0 1 0 1 ...
  std::vector<std::uint8_t> frame(640 * 480, 6);
  // Rows 1 to 15 of the cursor mask must be 0. With the screen mask at 1 a cursor bit of 1 would
  // invert the pixel instead of leaving it alone.
  std::fill(v.shape.begin() + 17, v.shape.end(), 0);
  host::composite_pointer(v, frame.data());
  // The hot spot 2,1 lies on 100,50, so the shape starts at column 98 of row 49.
  const std::uint8_t* row = &frame[49 * 640 + 98];  // top-left at (x-hot_x, y-hot_y)
  EXPECT_EQ(row[0], 0);                             // s=0 c=0: black
  EXPECT_EQ(row[1], 15);                            // s=0 c=1: white
  EXPECT_EQ(row[2], 6);                             // s=1 c=0: screen
  // Inverting flips the four bits of the colour index: 6 becomes 15 - 6 = 9.
  EXPECT_EQ(row[3], 9);                             // s=1 c=1: inverted
  EXPECT_EQ(frame[49 * 640 + 97], 6);
  EXPECT_EQ(frame[50 * 640 + 98], 6);
  v.visible = false;
  std::vector<std::uint8_t> untouched(640 * 480, 6);
  host::composite_pointer(v, untouched.data());
  EXPECT_EQ(untouched, std::vector<std::uint8_t>(640 * 480, 6));
}

TEST_F(Mouse, CompositingNearTheEdgesStaysInsideTheFrame) {
  host::PointerView v;
  v.visible = true;
  v.hot_x = 8;
  v.hot_y = 7;
  v.shape.fill(0);  // all black
  std::vector<std::uint8_t> frame(640 * 480, 5);
  // With the hot spot at 8,7 the shape hangs over the edge in each corner. At 0,0 it covers
  // columns -8 to 7 and rows -7 to 8, and only the part on the screen may be written.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{639, 0}, std::pair{0, 479}}) {
    v.x = x;
    v.y = y;
    host::composite_pointer(v, frame.data());
  }
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[640 * 480 - 1], 0);
  EXPECT_EQ(frame[9], 5);  // right of the top-left pointer (columns -8..7)
}

}  // namespace

namespace {

// A host whose every poll moves the pointer one step along the diagonal:
// events arrive as often as they possibly can.
class MovingHost : public host::Backend {
 public:
  // Since x and y are equal after each poll, a pair read from two different polls shows up as two
  // unequal numbers.
  void poll(bool) override {
    ++n;
    host::mouse_move_to(n, n);
  }
  void sleep_ms(unsigned) override {}
  int n = 0;
};

}  // namespace

TEST_F(Mouse, XAndYReadOneAfterTheOtherAreOneSample) {
  SetupMouse(0x1F);
  MovingHost moving;
  host::install_backend(&moving);
  // Fifty rounds of four reads keep the pointer far from row 479, where the screen edge would stop
  // y but not x.
  for (int i = 0; i < 50; ++i) {
    // Either order: the second read delivers nothing new.
    const int x1 = M_xpos, y1 = M_ypos;
    EXPECT_EQ(x1, y1);
    const int y2 = M_ypos, x2 = M_xpos;
    EXPECT_EQ(x2, y2);
  }
  // A lone coordinate read keeps following the pointer.
  const int a = M_xpos, b = M_xpos;
  // Reading the same coordinate again starts a new sample, so a loop that watches only x still
  // sees the pointer move.
  EXPECT_EQ(b, a + 1);
  // The host is a local object and must be uninstalled before it goes out of scope.
  host::install_backend(nullptr);
}
