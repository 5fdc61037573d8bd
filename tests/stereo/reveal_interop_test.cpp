// Reveal on another program's stereograms: Netpbm's pamstereogram (the
// 1994 algorithm) draws the test scene, and the decoder finds its
// separations and, unasked, its separation range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "free_fixture.h"
#include "stereo/free_generator.h"
#include "stereo/reveal.h"
#include "support/run.h"

namespace {

using namespace stereo;

constexpr const char* kPamstereogram = "/usr/bin/pamstereogram";

// The scene as a 16-bit PGM.
std::string scene_pgm(const DepthField& d) {
  // Maxval 65535 makes each sample two bytes, the high one first: depth 0.9 becomes 58981, written
  // as 230 and 101.
  std::string s = "P5\n" + std::to_string(d.width) + " " + std::to_string(d.height) + "\n65535\n";
  for (float z : d.depth) {
    const int c = static_cast<int>(z * 65535);
    s += static_cast<char>(c >> 8);
    s += static_cast<char>(c & 255);
  }
  return s;
}

// A PAM of 1 or 3 samples of one byte per pixel, as RGB.
bool parse_pam(const std::string& pam, RgbImage& img) {
  const std::size_t end = pam.find("ENDHDR\n");
  if (pam.rfind("P7\n", 0) != 0 || end == std::string::npos) return false;
  // The header text lies between the three bytes of the magic and ENDHDR; the raster starts 7
  // bytes past end, after the newline.
  std::istringstream header(pam.substr(3, end - 3));
  int depth = 0, maxval = 0;
  for (std::string key; header >> key;) {
    if (key == "WIDTH") header >> img.width;
    if (key == "HEIGHT") header >> img.height;
    if (key == "DEPTH") header >> depth;
    if (key == "MAXVAL") header >> maxval;
    // Reads the value over the key, so that a tuple type is not taken for a key itself.
    if (key == "TUPLTYPE") header >> key;
  }
  const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
  const std::size_t at = end + 7;
  // A maxval up to 255 keeps samples to one byte, which the length n * depth counts on; a short
  // raster is refused before it is indexed.
  if ((depth != 1 && depth != 3) || maxval < 1 || maxval > 255 || pam.size() < at + n * depth) return false;
  img.rgb.resize(n * 3);
  for (std::size_t i = 0; i < n * 3; ++i) {
    // With one sample per pixel, i / 3 gives it to all three channels; the cast keeps bytes from
    // 128 up from turning negative. At maxval 1, a 1 becomes 255.
    const int v = static_cast<unsigned char>(pam[at + (depth == 1 ? i / 3 : i)]);
    img.rgb[i] = static_cast<std::uint8_t>(v * 255 / maxval);
  }
  return true;
}

class RevealPamstereogram : public ::testing::TestWithParam<const char*> {};

TEST_P(RevealPamstereogram, DecodesItsSeparations) {
  if (!std::filesystem::exists(kPamstereogram))
    GTEST_SKIP() << "pamstereogram (Debian package netpbm) is missing";
  const int w = 801, h = 451;
  const DepthField scene = freetest::scene(w, h);
  support::TempDir dir;
  const auto pgm = dir.write("scene.pgm", scene_pgm(scene));
  support::RunOptions run;
  run.binary = kPamstereogram;
  run.args = {GetParam(), "-maxval=255", "-randomseed=3", pgm.string()};
  // Goes by position: -maxval=255 has to stay second in the list above.
  if (std::string(GetParam()) == "-blackandwhite") run.args.erase(run.args.begin() + 1);
  const support::RunResult result = support::run_program(run);
  ASSERT_EQ(result.exit_status, 0) << support::describe(result);
  RgbImage img;
  ASSERT_TRUE(parse_pam(result.out, img));
  ASSERT_EQ(img.width, w);

  // Its defaults: eye separation 2.56 inches at 100 dpi, depth a third:
  // far 128, near 102.4 pixels; the scene's nearest point (0.9) is 105.4.
  const double far = 128, near = 102.4;
  // First with the range given, then with none: a max_separation of 0 leaves the decoder to find
  // it.
  for (const RevealParams& r : {RevealParams{near, far}, RevealParams{}}) {
    if (r.max_separation == 0) {
      const Separations guess = reveal_range(img, r);
      EXPECT_NEAR(guess.far_px, far, 2);
      // The guess can only reach as near as the scene does: 256 * (1 - 0.3) / (2 - 0.3) = 105.4,
      // not the limit of 102.4.
      EXPECT_NEAR(guess.near_px, separation_at(far, near, 0.9), 3);
    }
    const std::vector<float> found = reveal_separations(img, r);
    long good = 0, all = 0;
    for (int y = 2; y < h - 2; ++y) {
      // 68 is half the far separation, 64, and 4 more: close to the sides a pixel has no whole
      // pair.
      for (int x = 68; x < w - 68; ++x) {
        const double s = separation_at(far, near, scene.depth[static_cast<std::size_t>(y) * w + x]);
        good += std::abs(found[static_cast<std::size_t>(y) * w + x] - s) <= 1.0;
        ++all;
      }
    }
    const double share = static_cast<double>(good) / all;
    std::printf("pamstereogram %s, %s range: %.2f%% within 1 px\n", GetParam(),
                r.max_separation > 0 ? "given" : "guessed", 100 * share);
    // Measured 98.9% (colour) and 97.7% (black and white).
    EXPECT_GT(share, 0.95);
  }
}

// Test names may not hold a dash, so the option's first character is skipped.
INSTANTIATE_TEST_SUITE_P(Kinds, RevealPamstereogram, ::testing::Values("-color", "-blackandwhite"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace
