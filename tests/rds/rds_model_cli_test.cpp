// tessaro-rds with a 3D model as its input: rendered into a depth map at
// the output size (written with --depth-map as a 16-bit PNG), the frames
// of a turn, and one line with exit status 2 for a bad model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/exr_files.h"
#include "models/model_files.h"
#include "rds/picture_input.h"
#include "rds/scene_input.h"
#include "support/run.h"

namespace {

render::DepthImage depth_of(const std::filesystem::path& path) {
  auto d = rds::read_depth_picture(path.string(), 1);
  EXPECT_TRUE(d.ok()) << path << ": " << (d.ok() ? "" : d.error().message());
  return d.ok() ? std::move(*d) : render::DepthImage{};
}

int covered_width(const render::DepthImage& d) {
  int n = 0;
  for (int x = 0; x < d.width; ++x) n += d.row(d.height / 2)[x] != 0;
  return n;
}

TEST(RdsModel, StereogramAndItsDepthMapAtTheOutputSize) {
  support::TempDir dir;
  dir.write("sphere.stl", modeltest::binary_stl(modeltest::sphere(48, 24)));
  const auto r = support::run_rds(dir, {"--size=200x120", "--depth-map=depth.png", "sphere.stl", "out.png"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const render::DepthImage d = depth_of(dir / "depth.png");
  ASSERT_EQ(d.width, 200);
  ASSERT_EQ(d.height, 120);
  EXPECT_GT(d.row(60)[100], 65000);  // the sphere's front in the middle
  EXPECT_EQ(d.row(2)[2], 0);         // the ground at the far plane
  EXPECT_EQ(d.row(60)[10], 0);
  auto out = rds::read_depth_picture((dir / "out.png").string(), 1);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->width, 200);
}

// A turn in four frames of a box long in x: wide, narrow, wide, narrow,
// one stereogram and one depth map a frame.
TEST(RdsModel, TurntableWritesItsFrames) {
  support::TempDir dir;
  dir.write("box.obj", modeltest::obj(modeltest::box({-2, -0.5f, -0.5f}, {2, 0.5f, 0.5f})));
  const auto r = support::run_rds(
      dir, {"--size=160x80", "--turntable=4", "--depth-map=d%d.png", "box.obj", "turn%02d.png"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  int widths[4];
  for (int f = 0; f < 4; ++f) {
    EXPECT_TRUE(dir.exists("turn0" + std::to_string(f) + ".png")) << f;
    widths[f] = covered_width(depth_of(dir / ("d" + std::to_string(f) + ".png")));
  }
  EXPECT_NEAR(static_cast<double>(widths[0]) / widths[1], 4.0, 0.3);
  EXPECT_NEAR(widths[0], widths[2], 1);
  EXPECT_NEAR(widths[1], widths[3], 1);
  // The same turn as one animation.
  const auto gif = support::run_rds(dir, {"--size=160x80", "--turntable=4", "box.obj", "turn.gif"});
  ASSERT_EQ(gif.exit_status, 0) << gif.err;
  EXPECT_EQ(dir.read("turn.gif").substr(0, 6), "GIF89a");
}

// A render's depth pass of a sphere: distances from the camera, the sky
// infinite. Flipped onto the planes, it is a disc whose codes follow the
// visible hemisphere, nearest in the middle and the rim on the far plane.
TEST(RdsFloatDepth, ExrSphereIsADiscWithAHemisphereProfile) {
  support::TempDir dir;
  constexpr int kS = 96;
  constexpr double kR = 40;
  const std::vector<float> z = exrtest::sphere_pass(kS, kR, 100 + kR, 1);
  exrtest::write_exr((dir / "pass.exr").string(), kS, kS, z,
                     {true, Imf::HALF, Imf::ZIP_COMPRESSION, {"ViewLayer.Depth.Z", "ViewLayer.Combined.R"}});
  const auto r =
      support::run_rds(dir, {"--separation=24,16", "--depth-map=depth.png", "pass.exr", "out.png"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const render::DepthImage d = depth_of(dir / "depth.png");
  ASSERT_EQ(d.width, kS);
  // The finite range of the pass spreads over the planes: its nearest
  // pixel (in the middle) to the near one, the rim's to the far one.
  double lo = 1e30, hi = 0;
  for (const float v : z)
    if (std::isfinite(v)) lo = std::min<double>(lo, v), hi = std::max<double>(hi, v);
  double worst = 0;
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const float v = z[static_cast<std::size_t>(y * kS + x)];
      const double want = std::isfinite(v) ? (hi - v) / (hi - lo) : 0;
      worst = std::max(worst, std::abs(d.row(y)[x] / 65535.0 - want));
    }
  EXPECT_LT(worst, 0.005);  // half floats near 140 hold steps of 1/8
  // Another range: from 120 on everything is far, and 100 still nearest.
  const auto r2 = support::run_rds(
      dir, {"--separation=24,16", "--depth-range=100,120", "--depth-map=cut.png", "pass.exr", "out.png"});
  ASSERT_EQ(r2.exit_status, 0) << r2.err;
  const render::DepthImage c = depth_of(dir / "cut.png");
  EXPECT_EQ(c.row(kS / 2)[kS / 2], 65535);
  EXPECT_EQ(c.row(kS / 2)[kS / 2 - 38], 0);  // 40 - sqrt(40^2 - 37.5^2) + 100 > 120
  // At another size the pass is fitted as any depth map is, and the depth
  // map written is the one used: the output's size, far beside the pass.
  const auto r3 = support::run_rds(
      dir, {"--size=192x96", "--separation=24,16", "--depth-map=wide.png", "pass.exr", "out.png"});
  ASSERT_EQ(r3.exit_status, 0) << r3.err;
  const render::DepthImage w = depth_of(dir / "wide.png");
  ASSERT_EQ(w.width, 192);
  ASSERT_EQ(w.height, 96);
  EXPECT_EQ(w.row(kS / 2)[47], 0);
  EXPECT_EQ(w.row(kS / 2)[144], 0);
  EXPECT_GT(w.row(kS / 2)[96], 65000);
}

TEST(RdsFloatDepth, ExrWithoutDepthListsItsChannels) {
  support::TempDir dir;
  exrtest::write_exr((dir / "beauty.exr").string(), 8, 8, std::vector<float>(64, 1),
                     {false, Imf::HALF, Imf::NO_COMPRESSION, {"A", "N.x"}});
  const auto r = support::run_rds(dir, {"beauty.exr", "out.png"});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_NE(
      r.err.find("beauty.exr: OpenEXR file without a depth channel (Z, *.Depth, *.Z, Y or R): it has A, N.x"),
      std::string::npos)
      << r.err;
}

stereo::RgbImage rgb_of(const std::filesystem::path& path) {
  stereo::RgbImage im;
  const auto read = rds::read_rgb_image(path.string(), im);
  EXPECT_TRUE(read) << path << ": " << (read ? "" : read.error().message());
  return im;
}

// The pairs of a picture over a sphere: side by side twice the width,
// the left view on the left (and swapped for cross-eyed viewing), one
// red/cyan picture, or six frames of a swing.
TEST(RdsStereoPair, ParallelCrossAnaglyphAndWiggle) {
  support::TempDir dir;
  dir.write("sphere.obj", modeltest::obj(modeltest::sphere(24, 12)));
  std::string ppm = "P6\n90 60\n255\n";
  for (int i = 0; i < 90 * 60; ++i)
    ppm += std::string{static_cast<char>(i * 7), static_cast<char>(i / 90 * 4), 'd'};
  dir.write("pic.ppm", ppm);
  const std::vector<std::string> common = {"--image=pic.ppm", "--separation=24,16", "sphere.obj"};
  const auto run = [&](const std::string& mode, const std::string& out) {
    std::vector<std::string> a = {"--stereo=" + mode};
    a.insert(a.end(), common.begin(), common.end());
    a.push_back(out);
    const auto r = support::run_rds(dir, a);
    EXPECT_EQ(r.exit_status, 0) << mode << ": " << r.err;
  };
  run("parallel", "par.png");
  run("cross", "cross.png");
  run("anaglyph", "ana.png");
  run("wiggle", "w%d.png");
  const stereo::RgbImage par = rgb_of(dir / "par.png"), cross = rgb_of(dir / "cross.png");
  ASSERT_EQ(par.width, 180);
  ASSERT_EQ(par.height, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90 * 3; ++x) {
      ASSERT_EQ(par.rgb[static_cast<std::size_t>(y) * 540 + x],
                cross.rgb[static_cast<std::size_t>(y) * 540 + 270 + x]);
      ASSERT_EQ(par.rgb[static_cast<std::size_t>(y) * 540 + 270 + x],
                cross.rgb[static_cast<std::size_t>(y) * 540 + x]);
    }
  EXPECT_EQ(rgb_of(dir / "ana.png").width, 90);
  for (int f = 0; f < 6; ++f) EXPECT_TRUE(dir.exists("w" + std::to_string(f) + ".png")) << f;
  EXPECT_FALSE(dir.exists("w6.png"));
  // The swing starts from the left view and reaches the right one.
  const stereo::RgbImage w0 = rgb_of(dir / "w0.png"), w3 = rgb_of(dir / "w3.png");
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90 * 3; ++x) {
      ASSERT_EQ(w0.rgb[static_cast<std::size_t>(y) * 270 + x],
                par.rgb[static_cast<std::size_t>(y) * 540 + x]);
      ASSERT_EQ(w3.rgb[static_cast<std::size_t>(y) * 270 + x],
                par.rgb[static_cast<std::size_t>(y) * 540 + 270 + x]);
    }
}

struct BadModel {
  const char* name;
  const char* file;
  std::string bytes;
  std::vector<std::string> args;
  int status;
  const char* message;
};

class RdsBadModel : public testing::TestWithParam<BadModel> {};

TEST_P(RdsBadModel, GetsOneLineAndItsStatus) {
  support::TempDir dir;
  const BadModel& b = GetParam();
  if (!b.bytes.empty()) dir.write(b.file, b.bytes);
  std::vector<std::string> args = b.args;
  args.push_back(b.file);
  args.push_back(args.size() > 1 && args[0].rfind("--turntable", 0) == 0 ? "nopattern.png" : "out.png");
  const auto r = support::run_rds(dir, args);
  EXPECT_EQ(r.exit_status, b.status) << r.err;
  EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(dir.exists("out.png"));
}

INSTANTIATE_TEST_SUITE_P(
    RdsModel, RdsBadModel,
    testing::Values(
        BadModel{"Missing", "none.stl", "", {}, 2, "none.stl: cannot open"},
        BadModel{"Truncated",
                 "cut.stl",
                 modeltest::binary_stl(modeltest::sphere(8, 4)).substr(0, 300),
                 {},
                 2,
                 "truncated binary STL"},
        BadModel{"Empty", "empty.obj", "# nothing\n", {}, 2, "no triangles"},
        BadModel{"NotANumber", "nan.obj", "v 0 0 0\nv 1 0 nan\nv 0 1 0\nf 1 2 3\n", {}, 2, "not finite"},
        BadModel{"Flat", "flat.obj", "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n", {}, 2, "flat"},
        BadModel{"TurntableWithoutPattern",
                 "box.obj",
                 modeltest::obj(modeltest::box({0, 0, 0}, {1, 1, 1})),
                 {"--turntable=3", "--size=200x150"},
                 1,
                 "number pattern"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
