// The screen assertion: what a failure says and the pictures it leaves.
#include "support/screen_assert.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run.h"

namespace {

using support::Pixels;

// Screens of palette indices are compared here, and the tests look at both the verdict and what a
// failure leaves behind. Equal screens pass silently; a difference yields a message with count,
// first place and bounding box, and three pictures on disk. A ScreenPart limits the comparison to
// some pixels, and a buffer of the wrong size is refused. The tests build one-colour screens and
// change single pixels in them.
Pixels screen_of(std::uint8_t index) {
  return Pixels(static_cast<std::size_t>(geometry::kScreenWidth) * geometry::kScreenHeight, index);
}
// Pixels are stored row by row, so x and y must lie on the screen for the index to be right.
void set(Pixels& s, int x, int y, std::uint8_t index) {
  s[static_cast<std::size_t>(y) * geometry::kScreenWidth + static_cast<std::size_t>(x)] = index;
}

TEST(ScreenAssert, EqualScreensPassAndWriteNothing) {
  auto pictures = [] {
    int n = 0;
    // rfind with position 0 matches only at the start of the name, so just the files of this test
    // are counted.
    for (const auto& e : std::filesystem::directory_iterator(support::temp_base()))
      n += e.path().filename().string().rfind(support::current_test_name() + ".", 0) == 0;
    return n;
  };
  // Pictures may be left from earlier runs, so the test compares the count before and after
  // instead of expecting 0.
  const int before = pictures();
  EXPECT_TRUE(support::screens_equal("a", "b", screen_of(3), screen_of(3)));
  EXPECT_EQ(pictures(), before);
}

TEST(ScreenAssert, AFailureCountsLocatesAndShowsTheDifference) {
  const Pixels expected = screen_of(0);
  Pixels actual = expected;
  set(actual, 100, 20, 7);
  set(actual, 5, 30, 9);
  set(actual, 300, 200, 1);
  const ::testing::AssertionResult r = support::screens_equal("got", "want", actual, expected);
  ASSERT_FALSE(r);
  const std::string m = r.message();
  EXPECT_NE(m.find("got vs want: 3 of 307200 pixels differ"), std::string::npos) << m;
  // First means in reading order, row by row: row 20 comes before row 30, although 5 is the
  // smaller x.
  EXPECT_NE(m.find("first at (100,20): 7 instead of 0"), std::string::npos) << m;
  // Both ends belong to the box: 300 - 5 + 1 = 296 and 200 - 20 + 1 = 181.
  EXPECT_NE(m.find("all within 5,20..300,200 (296x181)"), std::string::npos) << m;

  const auto start = m.find("pictures: ");
  ASSERT_NE(start, std::string::npos) << m;
  // The message gives the three paths in the short form PREFIX.{actual...; the 10 skipped is the
  // length of "pictures: ".
  const std::string prefix = m.substr(start + 10, m.find(".{actual") - start - 10);
  const support::PngImage a = support::read_png(prefix + ".actual.png");
  const support::PngImage e = support::read_png(prefix + ".expected.png");
  const support::PngImage d = support::read_png(prefix + ".diff.png");
  ASSERT_TRUE(a.ok() && e.ok() && d.ok()) << a.error << e.error << d.error;
  EXPECT_EQ(a.index, actual);
  EXPECT_EQ(e.index, expected);
  // The differing pixels in one colour of their own, red.
  const std::uint8_t red = d.at(100, 20);
  EXPECT_EQ(d.palette[red], (support::Rgb{255, 0, 0}));
  // Exactly three red pixels on the whole picture: no unchanged pixel may share that colour.
  EXPECT_EQ(d.count(0, 0, 639, 479, red), 3);
  EXPECT_EQ(d.at(5, 30), red);
  EXPECT_NE(d.at(6, 30), red);
  for (const char* kind : {".actual.png", ".expected.png", ".diff.png"})
    std::filesystem::remove(prefix + kind);
}

TEST(ScreenAssert, APartComparesOnlyItsPixels) {
  Pixels actual = screen_of(0);
  set(actual, 10, 10, 1);   // outside the drawing area
  set(actual, 70, 470, 1);  // in the status line
  const support::ScreenPart area(support::kAreaRect);
  EXPECT_TRUE(support::screens_equal_in("a", "b", "area", actual, screen_of(0), area));
  EXPECT_EQ(support::count_differences(actual, screen_of(0)), 2);
  EXPECT_EQ(support::count_differences(actual, screen_of(0), area), 0);
  const auto outside = support::ScreenPart().except(support::kAreaRect).except({64, 470, 575, 479});
  // The pixel at 70,470 falls in the second rectangle taken out, so only the one at 10,10 is left.
  EXPECT_EQ(support::count_differences(actual, screen_of(0), outside), 1);
  const ::testing::AssertionResult r =
      support::screens_equal_in("a", "b", "outside", actual, screen_of(0), outside);
  ASSERT_FALSE(r);
  // The part has 640 * 480 - 572 * 465 - 512 * 10 = 307200 - 265980 - 5120 = 36100 pixels.
  EXPECT_NE(std::string(r.message())
                .find("1 of 36100 pixels differ (without 66,2..637,466, without 64,470..575,479)"),
            std::string::npos)
      << r.message();
}

TEST(ScreenAssert, NotAScreenIsSaidSo) {
  const ::testing::AssertionResult r = support::screens_equal("a", "b", Pixels(10, 0), screen_of(0));
  ASSERT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("not two whole screens"), std::string::npos) << r.message();
}

}  // namespace
