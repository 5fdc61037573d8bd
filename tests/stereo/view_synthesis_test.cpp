#include "stereo/view_synthesis.h"

#include <gtest/gtest.h>

namespace {

constexpr int kW = 64, kH = 8;
constexpr std::uint8_t kSquare[3] = {0, 0, 255};

// Ground of red and green stripes on the far plane, a blue square on
// the nearest plane from x = 24 to 39.
struct Scene {
  stereo::RgbImage picture;
  std::vector<std::uint16_t> depth;
  Scene() {
    picture.width = kW, picture.height = kH;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool square = x >= 24 && x < 40;
        const std::uint8_t ground[3] = {static_cast<std::uint8_t>(x % 4 < 2 ? 255 : 0),
                                        static_cast<std::uint8_t>(x % 4 < 2 ? 0 : 255), 0};
        const std::uint8_t* c = square ? kSquare : ground;
        picture.rgb.insert(picture.rgb.end(), c, c + 3);
        depth.push_back(square ? 65535 : 0);
      }
  }
};

bool is_square(const stereo::RgbImage& im, int x, int y) {
  const std::uint8_t* p = im.rgb.data() + (static_cast<std::size_t>(y) * im.width + x) * 3;
  return p[0] == kSquare[0] && p[1] == kSquare[1] && p[2] == kSquare[2];
}

// Parallax 10 on the nearest plane (separations 40 and 30), none on the
// far one: the square moves 5 to the right in the left view and 5 to the
// left in the right view, the ground stays; the 5 columns it uncovers
// (on its left in the left view, its right in the right view) are holes,
// filled with ground, never with the square.
TEST(ViewSynthesis, NearPixelsMoveApartAndHolesTakeTheGround) {
  const Scene s;
  stereo::ViewParams p;
  p.far_separation = 40, p.near_separation = 30, p.threads = 3;
  ASSERT_DOUBLE_EQ(stereo::parallax_at(p, 65535), 10);
  ASSERT_DOUBLE_EQ(stereo::parallax_at(p, 0), 0);
  for (const double eye : {-1.0, 1.0}) {
    const stereo::SynthesisedView v = stereo::synthesise_view(s.picture, s.depth, p, eye);
    const int shift = eye < 0 ? 5 : -5;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= 24 + shift && x < 40 + shift;
        EXPECT_EQ(is_square(v.image, x, y), inside) << "eye " << eye << " at " << x << "," << y;
        const std::uint8_t* px = v.image.rgb.data() + (static_cast<std::size_t>(y) * kW + x) * 3;
        if (!inside) {
          EXPECT_EQ(px[0] + px[1], 255) << "not ground at " << x;  // red or green, never empty
        }
      }
    EXPECT_EQ(v.holes, 5 * kH) << "eye " << eye;
  }
}

// Between the eyes the parallax is shared out: the middle view is the
// picture itself, with nothing to fill.
TEST(ViewSynthesis, TheMiddleViewIsThePicture) {
  const Scene s;
  stereo::ViewParams p;
  p.far_separation = 40, p.near_separation = 30;
  const stereo::SynthesisedView v = stereo::synthesise_view(s.picture, s.depth, p, 0);
  EXPECT_EQ(v.image.rgb, s.picture.rgb);
  EXPECT_EQ(v.holes, 0);
}

stereo::RgbImage flat(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  stereo::RgbImage im;
  im.width = im.height = 1;
  im.rgb = {r, g, b};
  return im;
}

// Red for the left eye, cyan for the right, and a grey seen by both
// stays grey.
TEST(DuboisAnaglyph, RedLeftCyanRightGreyKept) {
  EXPECT_EQ(stereo::dubois_anaglyph(flat(255, 255, 255), flat(0, 0, 0)).rgb,
            (std::vector<std::uint8_t>{255, 0, 0}));
  EXPECT_EQ(stereo::dubois_anaglyph(flat(0, 0, 0), flat(255, 255, 255)).rgb,
            (std::vector<std::uint8_t>{0, 255, 255}));
  const auto grey = stereo::dubois_anaglyph(flat(128, 128, 128), flat(128, 128, 128)).rgb;
  for (const int c : grey) EXPECT_NEAR(c, 128, 2);
}

}  // namespace
