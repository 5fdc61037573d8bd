#include "formats/float_depth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/exr_files.h"
#include "support/run.h"

namespace {

constexpr int kW = 37, kH = 21;  // not a whole number of tiles or blocks

std::vector<float> ramp() {
  std::vector<float> v;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) v.push_back(static_cast<float>(x + 100 * y) / 8);
  return v;
}

struct Variant {
  const char* name;
  exrtest::ExrLayout layout;
  const char* channel;  // the one read
  float offset;         // its values' offset in the file
};

class ExrDepth : public testing::TestWithParam<Variant> {};

// Scanline and tiled files, half, float and whole-number pixels, the
// library's compressions: the depth channel comes back as written (half
// to its precision), whichever other channels are beside it.
TEST_P(ExrDepth, ReadsTheDepthChannel) {
  support::TempDir dir;
  const std::string path = (dir / "d.exr").string();
  const std::vector<float> want = ramp();
  exrtest::write_exr(path, kW, kH, want, GetParam().layout);
  auto d = formats::read_float_depth_file(path);
  ASSERT_TRUE(d.ok()) << d.error().message();
  EXPECT_EQ(d->channel, GetParam().channel);
  ASSERT_EQ(d->width, kW);
  ASSERT_EQ(d->height, kH);
  const bool half = GetParam().layout.type == Imf::HALF;
  const bool whole = GetParam().layout.type == Imf::UINT;
  int wrong = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    float w = want[i] + GetParam().offset;
    if (whole) w = std::floor(w);
    if (half) w = static_cast<float>(::half(w));
    wrong += d->values[i] != w;
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ExrDepth,
    testing::Values(
        Variant{"ScanlineFloat", {false, Imf::FLOAT, Imf::NO_COMPRESSION, {"Z"}}, "Z", 0},
        Variant{"ScanlineHalfZip", {false, Imf::HALF, Imf::ZIP_COMPRESSION, {"B", "G", "R", "Z"}}, "Z", 3000},
        Variant{"TiledFloatPiz", {true, Imf::FLOAT, Imf::PIZ_COMPRESSION, {"Z"}}, "Z", 0},
        Variant{"TiledHalfRle", {true, Imf::HALF, Imf::RLE_COMPRESSION, {"A", "Z"}}, "Z", 1000},
        Variant{"ScanlineUintZips", {false, Imf::UINT, Imf::ZIPS_COMPRESSION, {"Z"}}, "Z", 0},
        Variant{"BlenderLayerDepth",
                {false, Imf::FLOAT, Imf::ZIP_COMPRESSION, {"ViewLayer.Combined.R", "ViewLayer.Depth.Z"}},
                "ViewLayer.Depth.Z",
                1000},
        Variant{"LuminanceOnly", {false, Imf::FLOAT, Imf::PXR24_COMPRESSION, {"Y"}}, "Y", 0},
        Variant{"RedWithoutDepth", {true, Imf::FLOAT, Imf::NO_COMPRESSION, {"B", "G", "R"}}, "R", 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExrDepth, WithoutADepthChannelListsTheChannels) {
  support::TempDir dir;
  const std::string path = (dir / "d.exr").string();
  exrtest::write_exr(path, 4, 4, std::vector<float>(16, 1),
                     {false, Imf::FLOAT, Imf::NO_COMPRESSION, {"A", "normal.X"}});
  auto d = formats::read_float_depth_file(path);
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.error().message().find("it has A, normal.X"), std::string::npos) << d.error().message();
}

// Distances are flipped onto the planes: the nearest finite one is 65535,
// the farthest 0, and the sky (infinite or above 1e9) and not-a-number lie
// on the far plane; a range given cuts and stretches.
TEST(FloatDepthCodes, NearestIsBrightestAndTheSkyIsFar) {
  formats::FloatDepth d;
  d.width = 6, d.height = 1;
  d.values = {2, 4, 6, std::numeric_limits<float>::infinity(), 2e9f, std::numeric_limits<float>::quiet_NaN()};
  std::uint16_t c[6];
  ASSERT_TRUE(formats::depth_codes(d, {}, {}, c).ok());
  EXPECT_EQ(c[0], 65535);
  EXPECT_EQ(c[1], 32768);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(c[3], 0);
  EXPECT_EQ(c[4], 0);
  EXPECT_EQ(c[5], 0);
  ASSERT_TRUE(formats::depth_codes(d, 3.0, 5.0, c).ok());
  EXPECT_EQ(c[0], 65535);  // nearer than NEAR: held at the near plane
  EXPECT_EQ(c[1], 32768);
  EXPECT_EQ(c[2], 0);
  d.values = {std::numeric_limits<float>::infinity()};
  d.width = 1;
  EXPECT_FALSE(formats::depth_codes(d, {}, {}, c).ok());
}

// PFM: both byte orders, bottom row first, the first of three channels.
TEST(Pfm, ReadsBothByteOrdersBottomRowFirst) {
  for (const bool little : {true, false})
    for (const int channels : {1, 3}) {
      std::string f = std::string(channels == 1 ? "Pf" : "PF") + "\n2 2\n" + (little ? "-1.0" : "1.0") + "\n";
      const float rows[2][2] = {{3, 4}, {1, 2}};  // stored bottom row first: 3 4 is the bottom
      for (const auto& r : rows)
        for (const float v : r)
          for (int c = 0; c < channels; ++c) {
            char b[4];
            const float x = c == 0 ? v : 99;
            std::memcpy(b, &x, 4);
            if (!little) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
            f.append(b, 4);
          }
      auto d = formats::read_float_depth(reinterpret_cast<const std::uint8_t*>(f.data()), f.size());
      ASSERT_TRUE(d.ok()) << d.error().message();
      EXPECT_EQ(d->values, (std::vector<float>{1, 2, 3, 4})) << little << channels;
    }
  const std::string cut = "Pf\n4000 4000\n-1\n0000";
  auto d = formats::read_float_depth(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size());
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.error().message().find("truncated PFM"), std::string::npos);
}

}  // namespace
