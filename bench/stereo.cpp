// One stereogram computation (pattern strip plus the linking of all 465
// rows) per kind, on a depth map with steps in both directions.
#include <benchmark/benchmark.h>

#include <cstring>

#include "stereo/generator.h"
#include "stereo/random.h"
#include "workspace/palette.h"

namespace {

using namespace tessaro;

void make_map(RdsPicture pic) {
  std::memset(pic, 15, sizeof(RdsPicture));
  for (int y = 2; y <= 466; ++y) {
    for (int x = 66; x <= 637; ++x) {
      // Rings of levels: rises and falls on every row.
      int dx = x - 352, dy = y - 234;
      int level = (dx * dx + dy * dy) / 900 % 16;
      pic[y][x] = static_cast<std::uint8_t>(color[level]);
    }
  }
}

void BM_Stereogram(benchmark::State& state) {
  static RdsPicture map;
  static RdsPicture pic;
  make_map(map);
  paint_frame(map, 7);
  int kindoffset = static_cast<int>(state.range(0));
  rds_state = 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(pic, map, sizeof pic);
    state.ResumeTiming();
    draw_pattern_strip(pic, kindoffset, 50);
    link_rows(pic, 0, nullptr);
    benchmark::DoNotOptimize(pic[479][639]);
  }
}

BENCHMARK(BM_Stereogram)
    ->ArgName("kindoffset")
    ->Arg(kKindBlackWhite)
    ->Arg(kKind4Color)
    ->Arg(kKind16Color)
    ->Arg(kKindSuperColor)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
