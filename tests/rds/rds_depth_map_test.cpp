// --depth-map with the free-size options: the depth map as the stereogram
// was made from it, at the output size, fitted and beside the guides, as a
// 16-bit grey PNG. The decoder reads the same depth back out of the
// stereogram; the classic run keeps its 572x465 Targa file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "rds/scene_input.h"
#include "support/case_name.h"
#include "support/png_builder.h"
#include "support/run.h"

namespace {

constexpr int kMapW = 160, kMapH = 90;

// A 16:9 map: a disc (nearest) on a ground half way out, 16-bit grey.
std::uint16_t map_code(int x, int y) {
  const double dx = x + 0.5 - 80, dy = y + 0.5 - 45;
  return dx * dx + dy * dy < 30 * 30 ? 65535 : 32768;
}

std::string disc_png() {
  support::PngLayout l{kMapW, kMapH, 16, 0};
  const auto rows = support::png_rows(l, [](std::uint32_t y, std::size_t i) {
    const std::uint16_t c = map_code(static_cast<int>(i / 2), static_cast<int>(y));
    return i % 2 == 0 ? c >> 8 : c & 255;
  });
  return support::png_file(l, support::zlib_compress(support::png_scanlines(
                                  l, rows, [](int) { return support::PngFilter::kNone; })));
}

render::DepthImage read_depth(const support::TempDir& dir, const char* name) {
  auto d = rds::read_depth_picture((dir / name).string(), 1);
  EXPECT_TRUE(d.ok()) << name << ": " << (d.ok() ? "" : d.error().message());
  return d.ok() ? std::move(*d) : render::DepthImage{};
}

struct Case {
  const char* name;
  std::vector<std::string> args;  // besides the size and separations
  // Rows the far plane takes in the written map: above and below.
  int far_above, far_below;
};

// 160x90 into 300x200: contain is 300x169 from row 15 (15 rows far above,
// 16 below); cover 356x200, cropped at the sides; stretch fills it all.
// The bottom guides' strip is 26 rows (a 20-pixel guide), and the map is
// fitted into the 174 rows above it: 300x169 from row 2.
const Case kCases[] = {
    {"contain", {}, 15, 16},
    {"cover", {"--fit=cover"}, 0, 0},
    {"stretch", {"--fit=stretch"}, 0, 0},
    {"guides", {"--guides=bottom", "--guide-size=20"}, 2, 29},
    // Oversampled: separations between whole pixels, the same map.
    {"oversampled", {"--oversample=2"}, 15, 16},
};

class RdsDepthMap : public ::testing::TestWithParam<Case> {};

TEST_P(RdsDepthMap, IsWhatTheStereogramShows) {
  const Case& c = GetParam();
  support::TempDir dir;
  dir.write("disc.png", disc_png());
  std::vector<std::string> args = {"--size=300x200", "--separation=40,30", "--pattern=colour",
                                   "--depth-map=used.png"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"disc.png", "s.png"});
  const auto made = support::run_rds(dir, args);
  ASSERT_EQ(made.exit_status, 0) << support::describe(made);
  const render::DepthImage used = read_depth(dir, "used.png");
  ASSERT_EQ(used.width, 300);
  ASSERT_EQ(used.height, 200);
  const auto at = [&](int x, int y) { return used.row(y)[x]; };

  // Its far rows, and the disc and the ground where the fit puts them.
  for (int y = 0; y < 200; ++y) {
    const bool far = y < c.far_above || y >= 200 - c.far_below;
    if (far) {
      EXPECT_EQ(at(150, y), 0) << "row " << y;
      EXPECT_EQ(at(3, y), 0) << "row " << y;
    }
  }
  const int middle = c.far_above + (200 - c.far_above - c.far_below) / 2;
  EXPECT_EQ(at(150, middle), 65535);
  EXPECT_NEAR(at(3, middle), 32768, 1);
  EXPECT_NEAR(at(150, c.far_above + 1), 32768, 1);

  // The decoder finds the same depth in the stereogram, away from steps.
  const auto revealed = support::run_rds(dir, {"--reveal", "--separation=40,30", "s.png", "r.png"});
  ASSERT_EQ(revealed.exit_status, 0) << support::describe(revealed);
  const render::DepthImage r = read_depth(dir, "r.png");
  ASSERT_EQ(r.width, 300);
  long compared = 0, agreed = 0;
  const int last_row = 200 - std::max(c.far_below, 3);  // the guides' strip is not decoded
  for (int y = 3; y < last_row; ++y)
    for (int x = 3; x < 297; ++x) {
      bool step = false;
      for (int dy = -3; dy <= 3 && !step; ++dy)
        for (int dx = -3; dx <= 3 && !step; ++dx) step = at(x + dx, y + dy) != at(x, y);
      if (step) continue;
      ++compared;
      agreed += std::abs(r.row(y)[x] / 65535.0 - at(x, y) / 65535.0) < 0.08;
    }
  ASSERT_GT(compared, 300 * 140);
  EXPECT_GT(static_cast<double>(agreed) / compared, 0.95) << agreed << " of " << compared;
}

INSTANTIATE_TEST_SUITE_P(Fits, RdsDepthMap, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return support::case_name(info.index, info.param.name); });

// Oversampling is resolved to output pixels, and the threads change
// nothing: the same map with and without either.
TEST(RdsDepthMapFile, OversampledOrOnOneThreadTheSame) {
  support::TempDir dir;
  dir.write("disc.png", disc_png());
  const std::vector<std::vector<std::string>> runs = {{"--jobs=1", "--depth-map=used1.png"},
                                                      {"--oversample=3", "--depth-map=used3.png"}};
  for (const auto& run : runs) {
    std::vector<std::string> args = {"--size=300x200", "--separation=40,30", "disc.png", "s.png"};
    args.insert(args.begin(), run.begin(), run.end());
    const auto r = support::run_rds(dir, args);
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  }
  const render::DepthImage one = read_depth(dir, "used1.png"), three = read_depth(dir, "used3.png");
  ASSERT_EQ(three.width, 300);
  ASSERT_EQ(three.height, 200);
  for (int y = 0; y < 200; ++y)
    ASSERT_TRUE(std::equal(one.row(y), one.row(y) + 300, three.row(y))) << "row " << y;
}

// Written with the stereogram or not at all; a name that is not a PNG
// file is refused before anything is read.
TEST(RdsDepthMapFile, ComesWithTheStereogramOnly) {
  support::TempDir dir;
  dir.write("disc.png", disc_png());
  const auto tga = support::run_rds(dir, {"--size=300x200", "--depth-map=used.tga", "disc.png", "s.png"});
  EXPECT_EQ(tga.exit_status, 1);
  EXPECT_NE(tga.err.find("--depth-map=used.tga"), std::string::npos) << tga.err;
  // Too narrow for its separations: neither file is made.
  const auto bad = support::run_rds(dir, {"--size=30x200", "--depth-map=used.png", "disc.png", "s.png"});
  EXPECT_EQ(bad.exit_status, 1) << support::describe(bad);
  // Damage in the depth map's rows: neither file replaces what was there.
  std::string damaged = disc_png();
  damaged.resize(damaged.size() - 40);
  dir.write("damaged.png", damaged);
  dir.write("used.png", "old");
  dir.write("s.png", "old");
  const auto cut = support::run_rds(dir, {"--size=300x200", "--depth-map=used.png", "damaged.png", "s.png"});
  EXPECT_EQ(cut.exit_status, 2) << support::describe(cut);
  EXPECT_EQ(dir.read("used.png"), "old");
  EXPECT_EQ(dir.read("s.png"), "old");
  EXPECT_FALSE(dir.exists("used.tga"));
  // Animations take no depth map.
  const auto frames =
      support::run_rds(dir, {"--size=300x200", "--depth-map=used.png", "disc%d.png", "out%d.png"});
  EXPECT_EQ(frames.exit_status, 1) << support::describe(frames);
}

}  // namespace
