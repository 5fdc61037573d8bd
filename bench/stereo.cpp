// One stereogram computation (pattern strip plus the linking of all 465
// rows) per kind, on a depth map with steps in both directions on every
// row and on one of a few large shapes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "stereo/generator.h"
#include "stereo/random.h"
#include "workspace/palette.h"

namespace {

using namespace tessaro;

// Rings of levels: rises and falls on every row, down to a pixel wide.
int rings(int x, int y) {
  int dx = x - 352, dy = y - 234;
  return (dx * dx + dy * dy) / 900 % 16;
}

// What depth maps mostly are, and the map of bench/rds_vs_pamstereogram.sh:
// a raised disc, two plateaus and a ramp along the bottom.
int shapes(int x, int y) {
  const int ax = x - 66, ay = y - 2;
  if ((ax - 200) * (ax - 200) + (ay - 150) * (ay - 150) < 90 * 90) return 220 / 16;
  if (ay > 320) return ax * 255 / 571 / 16;
  return ax < 400 ? 80 / 16 : 160 / 16;
}

void make_map(RdsPicture pic, int (*level_at)(int, int)) {
  std::memset(pic, 15, sizeof(RdsPicture));
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x) pic[y][x] = static_cast<std::uint8_t>(color[level_at(x, y)]);
}

void BM_Stereogram(benchmark::State& state) {
  static RdsPicture map;
  static RdsPicture pic;
  make_map(map, state.range(1) == 0 ? rings : shapes);
  paint_frame(map, 7);
  int kindoffset = static_cast<int>(state.range(0));
  rds_state = 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(pic, map, sizeof pic);
    state.ResumeTiming();
    draw_pattern_strip(pic, kindoffset, 50, rds_state);
    link_rows(pic, 0, rds_state);
    benchmark::DoNotOptimize(pic[479][639]);
  }
}

BENCHMARK(BM_Stereogram)
    ->ArgNames({"kindoffset", "shapes"})
    ->ArgsProduct({{kKindBlackWhite, kKind4Color, kKind16Color, kKindSuperColor}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
