// The free-size generator: parameter checks, the colours it may use, the
// repeat of a tiled picture, guides, levels, and rows that do not depend
// on the order or the thread they are rendered in.
#include "stereo/free_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>

#include "formats/targa_header.h"
#include "free_fixture.h"
#include "geometry/geometry.h"
#include "stereo/free_resample.h"
#include "stereo/generator.h"
#include "stereo/levels.h"
#include "stereo/stereogram_file.h"
#include "support/case_name.h"

namespace {

using namespace stereo;
using freetest::params;
using freetest::render;

std::uint32_t colour_at(const RgbImage& img, int x, int y) {
  const std::uint8_t* p = img.rgb.data() + (static_cast<std::size_t>(y) * img.width + x) * 3;
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

std::set<std::uint32_t> colours_of(const RgbImage& img) {
  std::set<std::uint32_t> c;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) c.insert(colour_at(img, x, y));
  return c;
}

TEST(FreeGeometry, SeparationsFollowThePhysicalModel) {
  // pamstereogram's defaults: 100 dpi, 2.5 inches, a third: 125 and 100 pixels.
  const Separations s = separations_from_geometry(100, 2.5, 1.0 / 3);
  EXPECT_DOUBLE_EQ(s.far_px, 125);
  EXPECT_NEAR(s.near_px, 100, 1e-9);
  EXPECT_NEAR(separation_at(125, 100, 0), 125, 1e-9);
  EXPECT_NEAR(separation_at(125, 100, 1), 100, 1e-9);
  for (double z : {0.0, 0.25, 0.5, 0.9, 1.0})
    EXPECT_NEAR(depth_at(125, 100, separation_at(125, 100, z)), z, 1e-9);
}

struct BadCase {
  const char* name;
  void (*change)(FreeParams&);
};

RgbImage g_picture = freetest::test_picture(8, 8);
RgbImage g_short_picture{8, 8, std::vector<std::uint8_t>(10)};

const BadCase kBadCases[] = {
    {"zero width", [](FreeParams& p) { p.width = 0; }},
    {"zero height", [](FreeParams& p) { p.height = 0; }},
    {"huge width", [](FreeParams& p) { p.width = kMaxFreeSide + 1; }},
    {"oversample 0", [](FreeParams& p) { p.oversample = 0; }},
    {"oversample 9", [](FreeParams& p) { p.oversample = 9; }},
    {"near equal far", [](FreeParams& p) { p.near_separation = p.far_separation; }},
    {"near beyond far", [](FreeParams& p) { p.near_separation = p.far_separation + 5; }},
    {"near zero", [](FreeParams& p) { p.near_separation = 0; }},
    {"near not a number", [](FreeParams& p) { p.near_separation = std::nan(""); }},
    {"far infinite", [](FreeParams& p) { p.far_separation = INFINITY; }},
    {"far wider than the picture", [](FreeParams& p) { p.far_separation = 200; }},
    {"far as wide as the picture", [](FreeParams& p) { p.far_separation = 120; }},
    {"levels 1", [](FreeParams& p) { p.levels = 1; }},
    {"levels negative", [](FreeParams& p) { p.levels = -3; }},
    {"black share 101", [](FreeParams& p) { p.black_percent = 101; }},
    {"guides wider than the separation",
     [](FreeParams& p) {
       p.guides = Guides::kTop;
       p.guide_size = 40;
     }},
    {"guides taller than the picture",
     [](FreeParams& p) {
       p.guides = Guides::kBottom;
       p.height = 10;
       p.guide_size = 20;
     }},
    {"picture pattern without a picture", [](FreeParams& p) { p.pattern = PatternKind::kPicture; }},
    {"picture with too few bytes",
     [](FreeParams& p) {
       p.pattern = PatternKind::kPicture;
       p.pattern_image = &g_short_picture;
     }},
    {"negative pattern scale",
     [](FreeParams& p) {
       p.pattern = PatternKind::kPicture;
       p.pattern_image = &g_picture;
       p.pattern_scale = -1;
     }},
    {"texture with too few bytes", [](FreeParams& p) { p.texture = &g_short_picture; }},
};

class FreeCheck : public ::testing::TestWithParam<BadCase> {};

TEST_P(FreeCheck, RejectsWithAMessageAndTheGeneratorRefuses) {
  FreeParams p = params(120, 50, 30, 22);
  ASSERT_TRUE(check_params(p));
  GetParam().change(p);
  const auto checked = check_params(p);
  ASSERT_FALSE(checked);
  const std::string& message = checked.error().message();
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.find('\n'), std::string::npos);
  EXPECT_THROW(FreeGenerator(p, freetest::flat(120, 50)), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Absurd, FreeCheck, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return support::case_name(info.index, info.param.name); });

TEST(FreeCheckDepth, RejectsAnEmptyOrInconsistentDepthField) {
  const FreeParams p = params(120, 50, 30, 22);
  EXPECT_FALSE(check_params(p, DepthField{}));
  EXPECT_FALSE(check_params(p, DepthField{10, 10, std::vector<float>(99)}));
  EXPECT_TRUE(check_params(p, freetest::flat(7, 3)));
  EXPECT_THROW(FreeGenerator(p, DepthMap16{4, 4, std::vector<std::uint16_t>(3)}), std::invalid_argument);
}

// Rows from outside are checked before a generator is made, with the line
// the constructor would throw.
TEST(FreeCheckDepth, RowsAreCheckedAsTheConstructorChecksThem) {
  const FreeParams p = params(120, 50, 30, 22);
  const std::vector<std::uint16_t> row(7);
  EXPECT_TRUE(check_generator(p, DepthRows{7, 2, {row.data(), row.data()}}));
  const DepthRows bad[] = {DepthRows{7, 2, {row.data(), nullptr}}, DepthRows{7, 3, {row.data()}},
                           DepthRows{0, 0, {}}};
  for (const DepthRows& rows : bad) {
    const auto checked = check_generator(p, rows);
    ASSERT_FALSE(checked);
    try {
      FreeGenerator g(p, rows);
      ADD_FAILURE() << "made a generator of rows refused with: " << checked.error().message();
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(checked.error().message(), e.what());
    }
  }
  FreeParams unfit = p;
  unfit.far_separation = 500;
  EXPECT_EQ(check_generator(unfit, DepthRows{7, 2, {row.data(), row.data()}}).error().message(),
            check_params(unfit).error().message());
}

// Every linking and oversampling: a picture pattern at oversample 1 puts
// nothing but its own pixels in the output.
class FreePictureColours : public ::testing::TestWithParam<Linking> {};

TEST_P(FreePictureColours, OnlyThePicturesPixels) {
  const RgbImage pic = freetest::test_picture(23, 31);
  FreeParams p = params(300, 120, 52, 38);
  p.linking = GetParam();
  p.pattern = PatternKind::kPicture;
  p.pattern_image = &pic;
  const std::set<std::uint32_t> allowed = colours_of(pic);
  const std::set<std::uint32_t> used = colours_of(render(FreeGenerator(p, freetest::scene(300, 120))));
  for (std::uint32_t c : used) EXPECT_TRUE(allowed.count(c)) << std::hex << c;
  EXPECT_GT(used.size(), allowed.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Linkings, FreePictureColours, ::testing::Values(Linking::kSymmetric, Linking::kLeft),
                         [](const auto& info) {
                           return info.param == Linking::kSymmetric ? "Symmetric" : "Left";
                         });

// Over a flat far plane the output is the picture itself, scaled to one
// tile per far separation (or by the given scale), repeating at exactly
// the far separation.
TEST(FreePictureTiling, RepeatsAtExactlyTheFarSeparation) {
  const RgbImage pic = freetest::test_picture(17, 13);
  for (Linking linking : {Linking::kSymmetric, Linking::kLeft}) {
    for (double scale : {0.0, 2.0}) {
      FreeParams p = params(333, 90, 41, 30);
      p.linking = linking;
      p.pattern = PatternKind::kPicture;
      p.pattern_image = &pic;
      p.pattern_scale = scale;
      const RgbImage out = render(FreeGenerator(p, freetest::flat(333, 90)));
      const double s = scale > 0 ? scale : 41.0 / 17;
      int wrong = 0;
      for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x + 41 < out.width; ++x) wrong += colour_at(out, x, y) != colour_at(out, x + 41, y);
        if (scale > 0) continue;  // a scale of its own repeats the links, not the tiles
        const int py = static_cast<int>(std::floor((y + 0.5) / s)) % pic.height;
        for (int x = 0; x < out.width; ++x) {
          const int px = static_cast<int>(std::floor((x + 0.5) / s)) % pic.width;
          wrong += colour_at(out, x, y) != colour_at(pic, px, py);
        }
      }
      EXPECT_EQ(wrong, 0) << "linking " << static_cast<int>(linking) << " scale " << scale;
      // And not at a neighbouring distance.
      for (int d : {36, 46}) {
        int same = 0;
        for (int x = 0; x + d < out.width; ++x) same += colour_at(out, x, 45) == colour_at(out, x + d, 45);
        EXPECT_LT(same, out.width / 2) << d;
      }
    }
  }
}

// Each kind of random dots uses its own colours only.
TEST(FreeDots, KindsKeepToTheirColours) {
  const struct {
    PatternKind kind;
    std::size_t most;
  } kinds[] = {{PatternKind::kBlackWhite, 2}, {PatternKind::k4Color, 4}, {PatternKind::k16Color, 16}};
  for (const auto& k : kinds) {
    FreeParams p = params(200, 60, 40, 30);
    p.pattern = k.kind;
    const std::set<std::uint32_t> used = colours_of(render(FreeGenerator(p, freetest::scene(200, 60))));
    EXPECT_EQ(used.size(), k.most) << static_cast<int>(k.kind);
  }
  FreeParams p = params(200, 60, 40, 30);
  p.pattern = PatternKind::k4Color;
  const std::set<std::uint32_t> four = colours_of(render(FreeGenerator(p, freetest::scene(200, 60))));
  EXPECT_EQ(four, (std::set<std::uint32_t>{0x000000, 0xffffff, 0x0000ff, 0xff0000}));
  // Super Color: per row black, white and three shades of the row's ground.
  p.pattern = PatternKind::kSuperColor;
  const RgbImage super = render(FreeGenerator(p, freetest::scene(200, 60)));
  for (int y : {0, 30, 59}) {
    std::set<std::uint32_t> row;
    for (int x = 0; x < super.width; ++x) row.insert(colour_at(super, x, y));
    EXPECT_EQ(row.size(), 5u) << y;
    EXPECT_TRUE(row.count(0x000000) && row.count(0xffffff)) << y;
  }
  EXPECT_TRUE(colours_of(super).count(0x5a3cff));  // the first row's ground
}

// The colours of 4 Color and 16 Color dots are the very colours the
// program's export writes for those kinds: its file of a picture holding
// every dot index once, with the start palette scaled as the export scales
// it, has the same set of colours as a free stereogram of that kind.
TEST(FreeDots, FourAndSixteenColoursAreTheExports) {
  const struct {
    PatternKind kind;
    int kindoffset;
  } kinds[] = {{PatternKind::k4Color, tessaro::kKind4Color}, {PatternKind::k16Color, tessaro::kKind16Color}};
  for (const auto& k : kinds) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(geometry::kScreenWidth) *
                                      geometry::kScreenHeight);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = tessaro::dotcolor[k.kindoffset + i % 16];
    std::int16_t palette[16][3];
    std::memcpy(palette, tessaro::start_rgbpal, sizeof palette);
    tessaro::scale_palette(palette);
    std::vector<std::uint8_t> file(static_cast<std::size_t>(tessaro::stereogram_file_size(k.kindoffset)));
    tessaro::encode_stereogram(indices.data(), palette, k.kindoffset, file.data());
    std::set<std::uint32_t> exported;
    for (std::size_t i = formats::kTgaHeaderSize; i + 2 < file.size(); i += 3)  // blue, green, red
      exported.insert(static_cast<std::uint32_t>(file[i + 2]) << 16 | file[i + 1] << 8 | file[i]);

    FreeParams p = params(200, 60, 40, 30);
    p.pattern = k.kind;
    EXPECT_EQ(colours_of(render(FreeGenerator(p, freetest::scene(200, 60)))), exported)
        << static_cast<int>(k.kind);
  }
}

TEST(FreeDots, BlackShareFollowsThePercentage) {
  for (int percent : {0, 30, 100}) {
    FreeParams p = params(400, 100, 60, 45);
    p.black_percent = percent;
    const RgbImage out = render(FreeGenerator(p, freetest::flat(400, 100)));
    long black = 0;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) black += colour_at(out, x, y) == 0;
    EXPECT_NEAR(100.0 * black / (400 * 100), percent, 2.0) << percent;
  }
}

// Rows are pure functions of the row number: any order, any thread, the
// same bytes; another seed, other dots.
class FreeRows : public ::testing::TestWithParam<std::tuple<PatternKind, Linking, int>> {};

TEST_P(FreeRows, SameBytesInAnyOrderOnAnyThread) {
  const auto [kind, linking, oversample] = GetParam();
  const RgbImage pic = freetest::test_picture(19, 11);
  const RgbImage tex = freetest::test_picture(250, 80, 3);
  FreeParams p = params(250, 80, 48, 36);
  p.pattern = kind;
  p.linking = linking;
  p.oversample = oversample;
  p.guides = Guides::kBottom;
  if (kind == PatternKind::kPicture) p.pattern_image = &pic;
  if (kind == PatternKind::kColour) p.texture = &tex;
  const FreeGenerator g(p, freetest::scene(97, 61));  // resampled
  const RgbImage forward = render(g);
  RgbImage backward = forward, threaded = forward;
  std::fill(backward.rgb.begin(), backward.rgb.end(), 0);
  std::fill(threaded.rgb.begin(), threaded.rgb.end(), 0);
  const std::size_t stride = 250 * 3;
  for (int y = p.height - 1; y >= 0; --y) g.render_row(y, backward.rgb.data() + y * stride);
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t) {
    pool.emplace_back([&, t] {
      for (int y = t; y < p.height; y += 4) g.render_row(y, threaded.rgb.data() + y * stride);
    });
  }
  for (auto& t : pool) t.join();
  EXPECT_EQ(forward.rgb, backward.rgb);
  EXPECT_EQ(forward.rgb, threaded.rgb);
  if (kind != PatternKind::kPicture) {
    FreeParams q = p;
    q.seed = 2;
    EXPECT_NE(render(FreeGenerator(q, freetest::scene(97, 61))).rgb, forward.rgb);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FreeRows,
                         ::testing::Combine(::testing::Values(PatternKind::kBlackWhite, PatternKind::k4Color,
                                                              PatternKind::k16Color, PatternKind::kSuperColor,
                                                              PatternKind::kGrey, PatternKind::kColour,
                                                              PatternKind::kPicture),
                                            ::testing::Values(Linking::kSymmetric, Linking::kLeft),
                                            ::testing::Values(1, 3)));

TEST(FreeGuides, TwoDiscsOneFarSeparationApartAboutTheCentre) {
  for (Guides where : {Guides::kTop, Guides::kBottom}) {
    FreeParams p = params(301, 80, 60, 45);
    p.guides = where;
    p.guide_size = 12;
    const RgbImage out = render(FreeGenerator(p, freetest::flat(301, 80)));
    const int band = guide_band_height(p);
    ASSERT_GT(band, 12);
    // Centres from the black pixels of each half of the band.
    const int top = where == Guides::kTop ? 0 : 80 - band;
    double sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (int y = top; y < top + band; ++y) {
      for (int x = 0; x < out.width; ++x) {
        if (colour_at(out, x, y) != 0) continue;
        sum[x > 150] += x + 0.5;
        ++count[x > 150];
      }
    }
    EXPECT_EQ(count[0], count[1]);
    EXPECT_NEAR(count[0], 3.14159 * 36, 12);
    const double left = sum[0] / count[0], right = sum[1] / count[1];
    EXPECT_NEAR(right - left, 60, 0.5);
    EXPECT_NEAR((left + right) / 2, 301 / 2.0, 0.5);
    // The rest of the band is white, the row beyond it is the stereogram.
    const int edge = where == Guides::kTop ? 0 : 79;
    for (int x = 0; x < out.width; ++x) EXPECT_EQ(colour_at(out, x, edge), 0xffffffu);
    const int beyond = where == Guides::kTop ? band : 79 - band;
    std::set<std::uint32_t> row;
    for (int x = 0; x < out.width; ++x) row.insert(colour_at(out, x, beyond));
    EXPECT_EQ(row.size(), 2u);
  }
}

// Levels quantise the depth to that many separations; invert and cross-eyed
// each reverse it.
TEST(FreeDepth, LevelsInvertAndCrossEyed) {
  FreeParams p = params(100, 1, 40, 30);
  stereo::DepthMap16 ramp{100, 1, {}};
  for (int x = 0; x < 100; ++x) ramp.depth.push_back(static_cast<std::uint16_t>(x * 65535 / 99));
  const auto seps = [&](const FreeParams& q) {
    detail::DepthSampler d(q, ramp);
    std::vector<std::int32_t> s(100);
    std::vector<float> scratch(static_cast<std::size_t>(d.scratch_size()));
    d.separations(0, s.data(), scratch.data());
    return std::vector<float>(s.begin(), s.end());
  };
  const std::vector<float> smooth = seps(p);
  EXPECT_FLOAT_EQ(smooth[0], 40 * 256);
  EXPECT_FLOAT_EQ(smooth[99], 30 * 256);
  EXPECT_GT(std::set<float>(smooth.begin(), smooth.end()).size(), 90u);
  p.levels = 4;
  const std::vector<float> terraced = seps(p);
  EXPECT_EQ(std::set<float>(terraced.begin(), terraced.end()).size(), 4u);
  p.levels = 0;
  p.invert = true;
  const std::vector<float> inverted = seps(p);
  p.invert = false;
  p.cross_eyed = true;
  const std::vector<float> crossed = seps(p);
  for (int x = 0; x < 100; ++x) {
    EXPECT_NEAR(inverted[x], smooth[99 - x], 2);
    EXPECT_NEAR(crossed[x], smooth[99 - x], 2);
  }
  p.oversample = 4;
  p.cross_eyed = false;
  detail::DepthSampler over(p, ramp);
  EXPECT_EQ(over.samples(), 400);
  EXPECT_FLOAT_EQ(over.separation_of(0), 160);
}

}  // namespace

namespace {

// A mapped texture: where the surface is a red object (narrower than the
// separation, else its repeats cover everything) on a black ground, both
// eyes' pixels of it are red; the black ground is left to the dots, which
// show between the object's repeats.
TEST(FreeTexture, ObjectsKeepTheirColours) {
  const int w = 300, h = 60;
  stereo::DepthField d = freetest::flat(w, h);
  stereo::RgbImage tex{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3, 0)};
  for (int y = 0; y < h; ++y) {
    for (int x = 140; x < 160; ++x) {
      d.depth[static_cast<std::size_t>(y) * w + x] = 1;
      tex.rgb[(static_cast<std::size_t>(y) * w + x) * 3] = 255;
    }
  }
  for (Linking linking : {Linking::kSymmetric, Linking::kLeft}) {
    FreeParams p = params(w, h, 50, 40);
    p.texture = &tex;
    p.linking = linking;
    const RgbImage out = render(FreeGenerator(p, d));
    const auto reddish = [&](int x, int y) {
      const std::uint32_t c = colour_at(out, x, y);
      return (c >> 16) >= 200 && ((c >> 8) & 255) < 40 && (c & 255) < 40;
    };
    long red = 0, dots = 0, other = 0;
    for (int y = 0; y < h; ++y) {
      // Both eyes' pixels of each object point: symmetric linking puts them
      // half the near separation (40) each side, left linking 40 left and on it.
      for (int c = 142; c < 158; ++c) {
        const int l = linking == Linking::kSymmetric ? c - 20 : c - 40;
        red += reddish(l, y) && reddish(l + 40, y);
      }
      for (int x = 0; x < w; ++x) {
        const std::uint32_t c = colour_at(out, x, y);
        dots += c == 0 || c == 0xffffff;
        other += c != 0 && c != 0xffffff && !reddish(x, y);
      }
    }
    EXPECT_GT(red, 16 * h * 9 / 10) << static_cast<int>(linking);
    EXPECT_GT(dots, w * h / 3) << static_cast<int>(linking);
    EXPECT_EQ(other, 0) << static_cast<int>(linking);
  }
}

}  // namespace

namespace {

// The file byte orders are the RGB row rearranged: BGR reversed, grey the
// luminance (for black and white dots, the dots themselves).
TEST(FreeRowFormats, BgrAndGreyAreTheRgbRow) {
  for (PatternKind kind : {PatternKind::kBlackWhite, PatternKind::k16Color}) {
    for (int k : {1, 3}) {
      FreeParams p = params(200, 40, 40, 30);
      p.pattern = kind;
      p.oversample = k;
      p.guides = Guides::kTop;
      const FreeGenerator g(p, freetest::scene(200, 40));
      std::vector<std::uint8_t> rgb(600), bgr(600), grey(200);
      for (int y = 0; y < 40; ++y) {
        g.render_row(y, rgb.data());
        g.render_row(y, bgr.data(), RowFormat::kBgr);
        g.render_row(y, grey.data(), RowFormat::kGrey);
        for (int x = 0; x < 200; ++x) {
          const int r = rgb[3 * x], gr = rgb[3 * x + 1], b = rgb[3 * x + 2];
          ASSERT_EQ(bgr[3 * x], b);
          ASSERT_EQ(bgr[3 * x + 1], gr);
          ASSERT_EQ(bgr[3 * x + 2], r);
          ASSERT_EQ(grey[x], (77 * r + 150 * gr + 29 * b) >> 8);
          if (kind == PatternKind::kBlackWhite) {
            ASSERT_EQ(grey[x], r);
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// Oversampled samples are averaged per output pixel: a black and white
// picture scaled to half an output pixel a column gives even grey, a
// one-colour picture its colour exactly.
TEST(FreeOversampling, SamplesAverageIntoTheOutputPixel) {
  const RgbImage stripes{2, 1, {0, 0, 0, 255, 255, 255}};
  const RgbImage one{1, 1, {10, 200, 77}};
  for (int k : {2, 4, 8}) {
    FreeParams p = params(160, 20, 40, 30);
    p.oversample = k;
    p.pattern = PatternKind::kPicture;
    p.pattern_image = &stripes;
    p.pattern_scale = 0.5;
    EXPECT_EQ(colours_of(render(FreeGenerator(p, freetest::flat(160, 20)))),
              std::set<std::uint32_t>{0x808080})
        << k;
    p.pattern_image = &one;
    p.pattern_scale = 0;
    EXPECT_EQ(colours_of(render(FreeGenerator(p, freetest::scene(160, 20)))),
              std::set<std::uint32_t>{0x0ac84d})
        << k;
  }
}

}  // namespace

namespace {

// A thread keeps what it needs from one row to the next; rows of several
// generators taken in turns on one thread (symmetric and left linking, with
// and without a texture, over flat areas whose rows repeat) are still each
// generator's own.
TEST(FreeRowsInTurns, GeneratorsSharingAThreadKeepTheirOwnRows) {
  const RgbImage tex = freetest::test_picture(200, 60, 5);
  const DepthField flat_box = [] {
    DepthField d = freetest::flat(200, 60);
    for (int y = 20; y < 40; ++y)
      for (int x = 120; x < 160; ++x) d.depth[static_cast<std::size_t>(y) * 200 + x] = 1;
    return d;
  }();
  std::vector<FreeGenerator> gens;
  // Symmetric, left, symmetric with other dots, textured, cross-eyed.
  for (int k = 0; k < 5; ++k) {
    FreeParams p = params(200, 60, 40, 30);
    p.linking = k == 1 ? Linking::kLeft : Linking::kSymmetric;
    p.seed = k == 2 ? 2 : 1;
    p.cross_eyed = k == 4;
    if (k == 3) p.texture = &tex;
    gens.emplace_back(p, flat_box);
  }
  std::vector<RgbImage> alone;
  for (const FreeGenerator& g : gens) alone.push_back(render(g));
  std::vector<RgbImage> turns = alone;
  for (auto& img : turns) std::fill(img.rgb.begin(), img.rgb.end(), 0);
  for (int y = 0; y < 60; ++y)
    for (std::size_t k = 0; k < gens.size(); ++k) gens[k].render_row(y, turns[k].rgb.data() + y * 200 * 3);
  for (std::size_t k = 0; k < gens.size(); ++k) EXPECT_EQ(turns[k].rgb, alone[k].rgb) << k;
}

}  // namespace
