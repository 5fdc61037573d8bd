// A 3D model or a depth pass dropped on the window: rendered with the
// front view fitted to the drawing area (a depth pass fitted to it), its
// brightness made the 16 levels, one undo step; a bad one leaves the
// picture as it was and says why on the status line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "formats/exr_files.h"
#include "geometry/geometry.h"
#include "models/model_files.h"
#include "support/png.h"
#include "support/run.h"

namespace {

using geometry::kAreaHeight;
using geometry::kAreaLeft;
using geometry::kAreaTop;
using geometry::kAreaWidth;

struct Shots {
  support::PngImage before, dropped, undone;
  support::RunResult run;
};

// `after` answers what the drop asks (a message waits for a key).
Shots drop(const std::string& name, const std::string& bytes, const std::string& after = "") {
  support::TempDir dir;
  dir.write(name, bytes);
  const std::string s =
      "key ESC\nmove 620 400\nshot before.png\ndrop " + (dir / name).string() + "\n" + after +
      "move 620 400\nshot dropped.png\nkey CTRL+Z\nmove 620 400\nshot undone.png\nkey ESC\nkey Y\n";
  Shots r;
  r.run = support::run_script(dir, s);
  r.before = support::read_png(dir / "before.png");
  r.dropped = support::read_png(dir / "dropped.png");
  r.undone = support::read_png(dir / "undone.png");
  return r;
}

int area_level(const support::PngImage& shot, int x, int y) {
  return shot.at(kAreaLeft + x, kAreaTop + y);
}

int area_changes(const support::PngImage& a, const support::PngImage& b) {
  int n = 0;
  for (int y = 0; y < kAreaHeight; ++y)
    for (int x = 0; x < kAreaWidth; ++x) n += area_level(a, x, y) != area_level(b, x, y);
  return n;
}

// The levels painted: a centred disc of many levels, the ground one
// colour around it, and the picture back as it was after one undo.
void expect_centred_disc(const Shots& s) {
  ASSERT_EQ(s.run.exit_status, 0) << support::describe(s.run);
  ASSERT_TRUE(s.dropped.ok()) << s.dropped.error;
  const int ground = area_level(s.dropped, 3, 3);
  EXPECT_EQ(area_level(s.dropped, kAreaWidth - 4, kAreaHeight - 4), ground);
  EXPECT_NE(area_level(s.dropped, kAreaWidth / 2, kAreaHeight / 2), ground);
  int left = kAreaWidth, right = -1;
  std::set<int> levels;
  for (int x = 0; x < kAreaWidth; ++x)
    if (const int l = area_level(s.dropped, x, kAreaHeight / 2); l != ground) {
      left = std::min(left, x), right = std::max(right, x);
      levels.insert(l);
    }
  EXPECT_NEAR(left + right, kAreaWidth - 1, 3);
  EXPECT_GT(right - left, kAreaHeight / 2);
  EXPECT_GE(levels.size(), 8u);
  EXPECT_EQ(area_changes(s.undone, s.before), 0);
}

TEST(SceneDrop, AModelIsRenderedFittedToTheArea) {
  expect_centred_disc(drop("ball.stl", modeltest::binary_stl(modeltest::sphere(48, 24))));
}

TEST(SceneDrop, ADepthPassIsFittedToTheArea) {
  constexpr int kS = 120;
  const std::vector<float> z = exrtest::sphere_pass(kS, 50, 10, 0.1);
  support::TempDir tmp;
  exrtest::write_exr((tmp / "p.exr").string(), kS, kS, z, {false, Imf::FLOAT, Imf::ZIP_COMPRESSION, {"Z"}});
  expect_centred_disc(drop("pass.exr", tmp.read("p.exr")));
}

TEST(SceneDrop, ABadModelLeavesThePictureAsItWas) {
  const Shots s = drop("bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n", "key RETURN\n");
  ASSERT_EQ(s.run.exit_status, 0) << support::describe(s.run);
  ASSERT_TRUE(s.dropped.ok()) << s.dropped.error;
  EXPECT_EQ(area_changes(s.dropped, s.before), 0);
}

}  // namespace
