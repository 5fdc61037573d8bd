// Painting must keep up with the pointer: one freehand stamp of the
// largest brush, a fill of the whole drawing area and a relief of 16
// bands over the whole area each stay well under a millisecond.
#include <benchmark/benchmark.h>

#include "draw/primitives.h"
#include "screen/graphics.h"
#include "tools/input.h"
#include "tools/shapes.h"
#include "workspace/globals.h"
#include "workspace/palette.h"

using namespace tessaro;

namespace {

void open_device() {
  static bool opened = false;
  if (!opened) {
    registerbgidriver(VGA_driver);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    opened = true;
  }
  resetviewport();
  setfillstyle(SOLID_FILL, tessaro::color[7]);
  bar(tessaro::kAreaLeft, tessaro::kAreaTop, tessaro::kAreaRight, tessaro::kAreaBottom);
  tessaro::setdrawingviewport();
}

void BM_FreehandStampRound50(benchmark::State& state) {
  open_device();
  setfillstyle(SOLID_FILL, tessaro::color[15]);
  setcolor(tessaro::color[15]);
  for (auto _ : state) {
    // A zero-length segment at the press stamps twice; a segment of one
    // pixel does the same, so this is two stamps per iteration.
    tessaro::freehandsegment(286, 232, 286, 232, 50, 0);
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_FreehandStampRound50)->Unit(benchmark::kMicrosecond);

void BM_FloodFillWholeArea(benchmark::State& state) {
  open_device();
  int level = 0;
  for (auto _ : state) {
    // A different level each time, so every fill covers the whole area.
    const int c = tessaro::color[level];
    level = (level + 1) % 16;
    setfillstyle(SOLID_FILL, c);
    floodfill(286, 232, c);
  }
}
BENCHMARK(BM_FloodFillWholeArea)->Unit(benchmark::kMicrosecond);

void BM_Relief16BandsWholeArea(benchmark::State& state) {
  open_device();
  const std::int16_t p[8] = {0, 0, 571, 0, 571, 464, 0, 464};
  tessaro::round = static_cast<std::int16_t>(state.range(0));
  for (auto _ : state) tessaro::box3dbands(p, 0, 15);
}
BENCHMARK(BM_Relief16BandsWholeArea)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Cylinder16BandsWholeArea(benchmark::State& state) {
  open_device();
  const std::int16_t p[8] = {0, 0, 571, 0, 571, 464, 0, 464};
  tessaro::round = 1;
  for (auto _ : state) tessaro::cylbands(p, 0, 15, 1);
}
BENCHMARK(BM_Cylinder16BandsWholeArea)->Unit(benchmark::kMicrosecond);

void BM_Ellipse16BandsWholeArea(benchmark::State& state) {
  open_device();
  tessaro::round = 1;
  for (auto _ : state) tessaro::eli3dbands(286, 232, 286, 232, 0, 15);
}
BENCHMARK(BM_Ellipse16BandsWholeArea)->Unit(benchmark::kMicrosecond);

}  // namespace
