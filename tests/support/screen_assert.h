// One way for every suite to compare screens: a failure says how many
// pixels differ, where the first one is and the box around them all, and
// writes ACTUAL, EXPECTED and DIFF pictures beside the test's temporary
// directories, so the fault can be looked at. The same for whole-screen
// golden pictures in tests/golden/.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "support/device.h"
#include "support/png.h"

namespace support {

// A rectangle of the screen, corners inclusive.
struct Rect {
  int left, top, right, bottom;
};
inline constexpr Rect kScreenRect{0, 0, geometry::kScreenWidth - 1, geometry::kScreenHeight - 1};
inline constexpr Rect kAreaRect{geometry::kAreaLeft, geometry::kAreaTop, geometry::kAreaRight,
                                geometry::kAreaBottom};

// The pixels a comparison looks at: a rectangle (the whole screen unless
// given) without the rectangles left out.
class ScreenPart {
 public:
  ScreenPart() = default;
  explicit ScreenPart(Rect r) : rect_(r) {}
  ScreenPart except(Rect r) const;
  bool contains(int x, int y) const;
  std::string describe() const;

 private:
  Rect rect_ = kScreenRect;
  std::vector<Rect> left_out_;
};

// How many pixels of `part` differ between two screens.
int count_differences(const Pixels& a, const Pixels& b, const ScreenPart& part = ScreenPart());

// A 640x480 palette PNG (a shot of the script runner) as a screen; empty
// when it is not one.
Pixels screen_of(const PngImage& shot);

// Predicate formatters behind the macros below.
::testing::AssertionResult screens_equal(const char* actual_expr, const char* expected_expr,
                                         const Pixels& actual, const Pixels& expected);
// Two shots of the script runner, in the first one's colours.
::testing::AssertionResult screens_equal(const char* actual_expr, const char* expected_expr,
                                         const PngImage& actual, const PngImage& expected);
::testing::AssertionResult screens_equal_in(const char* actual_expr, const char* expected_expr,
                                            const char* part_expr, const Pixels& actual,
                                            const Pixels& expected, const ScreenPart& part);
// Against tests/golden/NAME.png. With TESSARO_UPDATE_GOLDENS=1 in the
// environment (scripts/update_goldens.sh) the golden picture is written
// from `actual` instead. The shot's own palette is kept in the golden file;
// a screen of the device in this process takes the device's colours.
::testing::AssertionResult screen_matches_golden(const char* actual_expr, const char* name_expr,
                                                 const Pixels& actual, const std::string& name);
::testing::AssertionResult screen_matches_golden(const char* actual_expr, const char* name_expr,
                                                 const PngImage& shot, const std::string& name);

// Where a failing comparison writes its pictures: beside the temporary
// directories, named after the test, with a number for each failure.
std::string failure_picture_prefix();

}  // namespace support

#define EXPECT_SCREEN_EQ(actual, expected) EXPECT_PRED_FORMAT2(::support::screens_equal, actual, expected)
#define ASSERT_SCREEN_EQ(actual, expected) ASSERT_PRED_FORMAT2(::support::screens_equal, actual, expected)
#define EXPECT_SCREEN_EQ_IN(actual, expected, part) \
  EXPECT_PRED_FORMAT3(::support::screens_equal_in, actual, expected, part)
#define ASSERT_SCREEN_EQ_IN(actual, expected, part) \
  ASSERT_PRED_FORMAT3(::support::screens_equal_in, actual, expected, part)
#define EXPECT_SCREEN_MATCHES_GOLDEN(actual, name) \
  EXPECT_PRED_FORMAT2(::support::screen_matches_golden, actual, name)
