#include "render/depth_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "models/model_files.h"
#include "models/model_reader.h"
#include "render/raster.h"

namespace {

models::IndexedMesh mesh_of(const modeltest::Model& m) {
  models::IndexedMesh mesh;
  for (const auto& v : m.vertices) mesh.vertices.push_back({v[0], v[1], v[2]});
  for (const auto& f : m.faces) mesh.indices.insert(mesh.indices.end(), f.begin(), f.end());
  return mesh;
}

constexpr int kW = 160, kH = 120;

render::DepthImage render_ok(const models::Mesh& mesh, const render::View& view = {}, int w = kW, int h = kH,
                             int oversample = 1) {
  auto d = render::render_depth(mesh, view, w, h, oversample, 4);
  EXPECT_TRUE(d.ok()) << (d.ok() ? "" : d.error().message());
  return d.ok() ? std::move(*d) : render::DepthImage{};
}

// A sphere seen from the front is a disc in the middle of the picture,
// fitted within the margin, with a hemisphere's profile: the whole depth
// of the model spans the planes, so the rim is halfway (the back half is
// hidden) and the centre nearest.
TEST(DepthRender, SphereIsACentredDiscWithAHemisphereProfile) {
  const auto mesh = mesh_of(modeltest::sphere(96, 48));
  const render::DepthImage d = render_ok(mesh);
  const double radius = kH * (1 - 2 * render::kDefaultMargin) / 2;
  double worst = 0;
  long inside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double r = std::hypot(x + 0.5 - kW / 2.0, y + 0.5 - kH / 2.0) / radius;
      const double got = d.row(y)[x] / 65535.0;
      if (r > 1.01) {
        EXPECT_EQ(d.row(y)[x], 0) << x << "," << y;  // the ground
      } else if (r < 0.97) {
        ++inside;
        worst = std::max(worst, std::abs(got - (0.5 + 0.5 * std::sqrt(1 - r * r))));
      }
    }
  EXPECT_LT(worst, 0.01);
  EXPECT_NEAR(inside, 3.14159 * radius * radius * 0.97 * 0.97, 60);
  EXPECT_GE(d.row(kH / 2)[kW / 2], 65400);
}

// In perspective the sphere is still a centred disc, nearest in the
// middle and falling off to the rim, and it is fitted within the margin.
TEST(DepthRender, PerspectiveSphereIsFittedAndNearestInTheMiddle) {
  const auto mesh = mesh_of(modeltest::sphere(64, 32));
  render::View v;
  v.fov = 60;
  const render::DepthImage d = render_ok(mesh, v);
  int top = kH, bottom = -1, left = kW, right = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (d.row(y)[x] != 0)
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
        right = std::max(right, x);
  const int margin = static_cast<int>(kH * render::kDefaultMargin);
  EXPECT_NEAR(top, margin, 2);
  EXPECT_NEAR(kH - 1 - bottom, margin, 2);
  EXPECT_NEAR(left + right, kW - 1, 2);
  EXPECT_GE(d.row(kH / 2)[kW / 2], 65000);
  int last = 65536;
  for (int x = kW / 2; x <= right; x += 4) {
    EXPECT_LE(d.row(kH / 2)[x], last) << x;
    last = d.row(kH / 2)[x];
  }
}

// The same model in every format gives the same depth map, each read with
// its format's own up axis.
TEST(DepthRender, EveryFormatGivesTheSameDepthMap) {
  const modeltest::Model m = modeltest::sphere(24, 12);
  const render::DepthImage want = render_ok(mesh_of(m));
  const struct {
    models::ModelFormat format;
    std::string bytes;
  } files[] = {{models::ModelFormat::kStl, modeltest::binary_stl(m)},
               {models::ModelFormat::kStl, modeltest::ascii_stl(m)},
               {models::ModelFormat::kPly, modeltest::ply(m, false)},
               {models::ModelFormat::kPly, modeltest::ply(m, true)},
               {models::ModelFormat::kObj, modeltest::obj(m)},
               {models::ModelFormat::kGltf, modeltest::gltf_embedded(m)},
               {models::ModelFormat::kGlb, modeltest::glb(m)}};
  for (const auto& f : files) {
    auto mesh = models::read_model_bytes(f.format, reinterpret_cast<const std::uint8_t*>(f.bytes.data()),
                                         f.bytes.size());
    ASSERT_TRUE(mesh.ok()) << mesh.error().message();
    render::View v;
    v.up = (*mesh)->up;
    const render::DepthImage got = render_ok(**mesh, v);
    int differ = 0;
    for (int i = 0; i < kW * kH; ++i) differ += std::abs(got.depth[i] - want.depth[i]) > 1;
    EXPECT_EQ(differ, 0) << static_cast<int>(f.format);
  }
}

// Triangles sharing edges tile a region: every sample centre in it is
// covered exactly once, whatever the vertices' sub-sample positions (and
// centres lying exactly on edges and vertices).
TEST(Raster, SharedEdgesLeaveNoCrackAndNoSampleTwice) {
  constexpr int kSide = 64, kCells = 8;
  for (const bool on_centres : {false, true}) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> jitter(-90, 90);
    // A grid of points, moved about inside their cells (or onto sample
    // centres), the border kept straight; two triangles a cell, the
    // diagonal alternating.
    std::int64_t px[kCells + 1][kCells + 1], py[kCells + 1][kCells + 1];
    const std::int64_t step = kSide / kCells * render::kSubOne;
    for (int j = 0; j <= kCells; ++j)
      for (int i = 0; i <= kCells; ++i) {
        const bool border_x = i == 0 || i == kCells, border_y = j == 0 || j == kCells;
        const std::int64_t dx = on_centres ? render::kSubOne / 2 : jitter(random) * 4;
        const std::int64_t dy = on_centres ? render::kSubOne / 2 : jitter(random) * 4;
        px[j][i] = i * step + (border_x ? 0 : dx);
        py[j][i] = j * step + (border_y ? 0 : dy);
      }
    std::vector<int> hits(kSide * kSide, 0);
    const auto plot = [&](int x, int y, double) { ++hits[y * kSide + x]; };
    const auto v = [&](int j, int i) { return render::GridVertex{px[j][i], py[j][i], 0}; };
    for (int j = 0; j < kCells; ++j)
      for (int i = 0; i < kCells; ++i) {
        if ((i + j) % 2) {
          render::raster_triangle(v(j, i), v(j, i + 1), v(j + 1, i + 1), kSide, kSide, plot);
          render::raster_triangle(v(j, i), v(j + 1, i + 1), v(j + 1, i), kSide, kSide, plot);
        } else {
          render::raster_triangle(v(j, i), v(j, i + 1), v(j + 1, i), kSide, kSide, plot);
          render::raster_triangle(v(j + 1, i), v(j + 1, i + 1), v(j, i + 1), kSide, kSide,
                                  plot);  // other winding
        }
      }
    int wrong = 0;
    for (const int h : hits) wrong += h != 1;
    EXPECT_EQ(wrong, 0) << (on_centres ? "vertices on centres" : "vertices anywhere");
  }
}

// Depth is interpolated at each sample: a plane tilted in x gives a ramp.
TEST(Raster, DepthIsInterpolatedAtEachSampleCentre) {
  const std::int64_t s = render::kSubOne;
  std::vector<double> at(16, -1);
  render::raster_triangle({0, 0, 0}, {16 * s, 0, 16}, {0, 16 * s, 0}, 16, 16, [&](int x, int y, double a) {
    if (y == 0) at[x] = a;
  });
  for (int x = 0; x < 15; ++x) EXPECT_NEAR(at[x], x + 0.5, 1e-9);
}

// Turning the camera: a box long in x is wide from the front and narrow
// from the side (azimuth 90), and its near face comes nearest.
TEST(DepthRender, TheViewTurnsAroundTheUpAxis) {
  const auto mesh = mesh_of(modeltest::box({-2, -0.5f, -0.5f}, {2, 0.5f, 0.5f}));
  const auto width_seen = [&](double azimuth) {
    render::View v;
    v.azimuth = azimuth;
    v.whole_turn = true;  // one scale for both
    const render::DepthImage d = render_ok(mesh, v);
    int n = 0;
    for (int x = 0; x < kW; ++x) n += d.row(kH / 2)[x] != 0;
    return n;
  };
  const int front = width_seen(0), side = width_seen(90);
  EXPECT_NEAR(static_cast<double>(front) / side, 4.0, 0.2);
}

struct Refused {
  const char* name;
  std::vector<models::Vec3> vertices;
  const char* message;
  double azimuth = 0;
};

class RefusedModel : public testing::TestWithParam<Refused> {};

TEST_P(RefusedModel, SaysWhy) {
  models::IndexedMesh mesh;
  mesh.vertices = GetParam().vertices;
  for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) mesh.indices.push_back(i);
  render::View v;
  v.azimuth = GetParam().azimuth;
  auto d = render::render_depth(mesh, v, kW, kH, 1, 2);
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.error().message().find(GetParam().message), std::string::npos) << d.error().message();
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    DepthRender, RefusedModel,
    testing::Values(
        Refused{"Empty", {}, "no triangles"},
        Refused{"NotANumber", {{0, 0, 0}, {1, 0, 0}, {0, kNan, 0}}, "not finite"},
        Refused{"Infinite", {{0, 0, 0}, {kInf, 0, 0}, {0, 1, 0}}, "not finite"},
        Refused{"FlatSeenEdgeOn", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, "flat"},
        Refused{"APoint", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, "point"},
        Refused{"TooLargeToTurn", {{3e38f, 0, 3e38f}, {-3e38f, 0, 0}, {0, 3e38f, 0}}, "too large", 45}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
