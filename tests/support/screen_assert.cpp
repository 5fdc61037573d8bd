/*
 * Compares screens held as palette indices and turns a mismatch into a gtest failure with text and
 * pictures. The predicate formatters choose the expected screen, the part and the colours, then
 * meet in compare_screens, which checks both sizes before compare walks the pixels and calls
 * write_pictures only when something differs. Golden checks pass through against_golden first,
 * which either rewrites the golden file or reads it as the expected screen. Colours serve only the
 * pictures written: two screens with equal indices match even if their palettes differ. The state
 * kept between calls is a failure counter per test name, which numbers the pictures.
 */
#include "support/screen_assert.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "host/frame.h"
#include "support/run.h"

namespace support {

namespace {

constexpr int kW = geometry::kScreenWidth;
constexpr int kH = geometry::kScreenHeight;
constexpr std::size_t kPixels = static_cast<std::size_t>(kW) * kH;

// Both corners belong to the rectangle, so {3,4,3,4} holds one pixel, and a rectangle with left >
// right holds none.
bool inside(const Rect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

std::string text_of(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + ".." + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The colours of the palette indices when the pictures are written: the
// device's, or the sixteen standard colours before the device was opened.
std::vector<Rgb> screen_colors() {
  const host::FrameColors c = host::frame_colors();
  std::vector<Rgb> out;
  bool all_black = true;
  for (const auto& rgb : c) {
    out.push_back({rgb.r, rgb.g, rgb.b});
    all_black = all_black && rgb.r == 0 && rgb.g == 0 && rgb.b == 0;
  }
  // Only the colour values are tested, so a device whose palette was set entirely to black gets
  // the standard colours as well.
  if (all_black) {
    out = {{0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
           {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
           {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
  }
  return out;
}

// Pixels of the part that differ, the first in reading order and the box
// around them all.
struct Difference {
  int count = 0, compared = 0;
  int first_x = -1, first_y = -1;
  // Starts inside out, so the first differing pixel sets all four sides through min and max. With
  // differences at (10,5) and (7,9) the box becomes 7,5..10,9.
  Rect box{kW, kH, -1, -1};
};

// Indexes both screens without a bounds check: callers must first make sure that each has kPixels
// entries.
Difference compare(const Pixels& a, const Pixels& b, const ScreenPart& part) {
  Difference d;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (!part.contains(x, y)) continue;
      ++d.compared;
      const std::size_t i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
      if (a[i] == b[i]) continue;
      // Tests the count from before the increment, so only the first difference, row by row from
      // the top, sets first_x and first_y.
      if (d.count++ == 0) {
        d.first_x = x;
        d.first_y = y;
      }
      d.box = {std::min(d.box.left, x), std::min(d.box.top, y), std::max(d.box.right, x),
               std::max(d.box.bottom, y)};
    }
  return d;
}

std::string write_pictures(const Pixels& actual, const Pixels& expected, const ScreenPart& part,
                           const std::vector<Rgb>& given_colors) {
  // Sixteen colours, one per palette index of the screen.
  std::vector<Rgb> colors = given_colors;
  // Pads a short palette with black and cuts a long one, so the two marker colours added for DIFF
  // come right after the screen's own.
  colors.resize(geometry::kColors);
  // Taken once for all three pictures: each call uses up a failure number, and separate calls
  // would scatter one failure over three names.
  const std::string prefix = failure_picture_prefix();
  PngImage img;
  img.width = kW;
  img.height = kH;
  img.palette = colors;
  std::string problems;
  img.index = actual;
  problems += write_png(prefix + ".actual.png", img);
  img.index = expected;
  problems += write_png(prefix + ".expected.png", img);
  // DIFF: the expected screen dimmed, every differing pixel in bright red,
  // the pixels not compared black.
  img.palette.clear();
  for (const Rgb& c : colors) {
    const int grey = (c.r + c.g + c.b) / 3;
    // Squeezes the greys into 40 to 125: black gives 40 and white 40 + 255 / 3 = 125. A black
    // pixel of the expected screen thus stays distinct from the pure black of pixels left out.
    img.palette.push_back({static_cast<std::uint8_t>(40 + grey / 3), static_cast<std::uint8_t>(40 + grey / 3),
                           static_cast<std::uint8_t>(40 + grey / 3)});
  }
  // The index just past the dimmed colours: 16 after sixteen of them, with kOut at 17.
  const auto kRed = static_cast<std::uint8_t>(img.palette.size());
  const auto kOut = static_cast<std::uint8_t>(kRed + 1);
  img.palette.push_back({255, 0, 0});
  img.palette.push_back({0, 0, 0});
  // img.index still holds the expected screen from the second picture, so pixels that match need
  // no write and show dimmed.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
      if (!part.contains(x, y))
        img.index[i] = kOut;
      else if (actual[i] != expected[i])
        img.index[i] = kRed;
    }
  problems += write_png(prefix + ".diff.png", img);
  if (!problems.empty()) return "\n  the pictures could not be written: " + problems;
  return "\n  pictures: " + prefix + ".{actual,expected,diff}.png";
}

::testing::AssertionResult compare_screens(const std::string& what, const Pixels& actual,
                                           const Pixels& expected, const ScreenPart& part,
                                           const std::vector<Rgb>& colors) {
  // Must come before compare, which trusts the sizes. It also catches the empty screen that
  // screen_of returns for an unusable shot.
  if (actual.size() != kPixels || expected.size() != kPixels) {
    return ::testing::AssertionFailure() << what << ": not two whole screens (" << actual.size() << " and "
                                         << expected.size() << " pixels, a screen has " << kPixels << ")";
  }
  const Difference d = compare(actual, expected, part);
  // Past this point first_x and first_y are real coordinates; with no difference they are still -1
  // and must not be turned into an index.
  if (d.count == 0) return ::testing::AssertionSuccess();
  const std::size_t first = static_cast<std::size_t>(d.first_y) * kW + static_cast<std::size_t>(d.first_x);
  // The int{} casts make the palette indices print as numbers, since a byte sent to the stream
  // would appear as a character.
  return ::testing::AssertionFailure()
         << what << ": " << d.count << " of " << d.compared << " pixels differ"
         << (part.describe().empty() ? "" : " (" + part.describe() + ")") << "\n  first at (" << d.first_x
         << "," << d.first_y << "): " << int{actual[first]} << " instead of " << int{expected[first]}
         << "\n  all within " << text_of(d.box) << " (" << d.box.right - d.box.left + 1 << "x"
         << d.box.bottom - d.box.top + 1 << ")" << write_pictures(actual, expected, part, colors);
}

std::filesystem::path golden_path(const std::string& name) {
  return std::filesystem::path(TESSARO_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
}

::testing::AssertionResult against_golden(const std::string& what, const Pixels& actual,
                                          const std::vector<Rgb>& colors, const std::string& name) {
  const std::filesystem::path path = golden_path(name);
  // Any non-empty value switches to writing, even 0. Nothing is compared in this mode: the
  // assertion passes once the file is written.
  if (const char* update = std::getenv("TESSARO_UPDATE_GOLDENS"); update && *update) {
    if (actual.size() != kPixels) return ::testing::AssertionFailure() << what << " is not a whole screen";
    PngImage img;
    img.width = kW;
    img.height = kH;
    img.index = actual;
    img.palette = colors;
    if (std::string e = write_png(path, img); !e.empty()) return ::testing::AssertionFailure() << e;
    std::printf("golden written: %s\n", path.c_str());
    return ::testing::AssertionSuccess();
  }
  const PngImage golden = read_png(path);
  if (!golden.ok())
    return ::testing::AssertionFailure() << "no golden picture " << path.string() << " (" << golden.error
                                         << "); scripts/update_goldens.sh writes it";
  const Pixels expected = screen_of(golden);
  if (expected.empty()) return ::testing::AssertionFailure() << path.string() << " is not a 640x480 screen";
  return compare_screens(what + " against tests/golden/" + name + ".png", actual, expected, ScreenPart(),
                         colors);
}

}  // namespace

// Returns a changed copy and leaves this part as it was, so calls can be chained to leave out
// several rectangles.
ScreenPart ScreenPart::except(Rect r) const {
  ScreenPart p = *this;
  p.left_out_.push_back(r);
  return p;
}

bool ScreenPart::contains(int x, int y) const {
  if (!inside(rect_, x, y)) return false;
  for (const Rect& r : left_out_)
    if (inside(r, x, y)) return false;
  return true;
}

// Empty for the whole screen with nothing left out, which lets compare_screens drop the brackets.
// Otherwise it reads like "within 0,0..9,9, without 2,2..3,3".
std::string ScreenPart::describe() const {
  const bool whole = rect_.left == 0 && rect_.top == 0 && rect_.right == kW - 1 && rect_.bottom == kH - 1;
  std::string s = whole ? "" : "within " + text_of(rect_);
  for (const Rect& r : left_out_) s += std::string(s.empty() ? "" : ", ") + "without " + text_of(r);
  return s;
}

int count_differences(const Pixels& a, const Pixels& b, const ScreenPart& part) {
  // -1 keeps screens of the wrong size apart from 0, which means no difference.
  if (a.size() != kPixels || b.size() != kPixels) return -1;
  return compare(a, b, part).count;
}

Pixels screen_of(const PngImage& shot) {
  if (!shot.ok() || shot.width != kW || shot.height != kH) return {};
  return shot.index;
}

std::string failure_picture_prefix() {
  // Numbered per test, so that two failures of one test keep both.
  static std::map<std::string, int> failures;
  const std::string test = current_test_name();
  const int n = ++failures[test];
  std::filesystem::path base = temp_base();
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  return (base / (test + "." + std::to_string(n))).string();
}

::testing::AssertionResult screens_equal(const char* actual_expr, const char* expected_expr,
                                         const Pixels& actual, const Pixels& expected) {
  return compare_screens(std::string(actual_expr) + " vs " + expected_expr, actual, expected, ScreenPart(),
                         screen_colors());
}

::testing::AssertionResult screens_equal(const char* actual_expr, const char* expected_expr,
                                         const PngImage& actual, const PngImage& expected) {
  // Reports a read error in its own words; screen_of would reduce it to an empty screen and the
  // message to a wrong pixel count.
  for (const PngImage* shot : {&actual, &expected})
    if (!shot->ok()) return ::testing::AssertionFailure() << shot->error;
  // Both screens are drawn in the first shot's palette, so a difference in the pictures comes from
  // the indices alone.
  return compare_screens(std::string(actual_expr) + " vs " + expected_expr, screen_of(actual),
                         screen_of(expected), ScreenPart(),
                         actual.palette.empty() ? screen_colors() : actual.palette);
}

::testing::AssertionResult screens_equal_in(const char* actual_expr, const char* expected_expr,
                                            const char* part_expr, const Pixels& actual,
                                            const Pixels& expected, const ScreenPart& part) {
  return compare_screens(std::string(actual_expr) + " vs " + expected_expr + " in " + part_expr, actual,
                         expected, part, screen_colors());
}

::testing::AssertionResult screen_matches_golden(const char* actual_expr, const char*, const Pixels& actual,
                                                 const std::string& name) {
  return against_golden(actual_expr, actual, screen_colors(), name);
}

::testing::AssertionResult screen_matches_golden(const char* actual_expr, const char*, const PngImage& shot,
                                                 const std::string& name) {
  // Checked ahead of screen_of, which returns an empty screen for a failed read and for a wrong
  // size alike.
  if (!shot.ok()) return ::testing::AssertionFailure() << actual_expr << ": " << shot.error;
  const Pixels actual = screen_of(shot);
  if (actual.empty()) return ::testing::AssertionFailure() << actual_expr << " is not a 640x480 shot";
  return against_golden(actual_expr, actual, shot.palette, name);
}

}  // namespace support
