// The live view's cost per frame: the stereogram of the whole screen for
// each kind, on a depth map that rises and falls on every row (the view is
// recomputed within a frame of every change, so this must stay well under
// a frame's time).
#include "stereo/live_view.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "stereo/generator.h"
#include "workspace/palette.h"

namespace {

using namespace tessaro;

std::vector<std::uint8_t> ring_map() {
  std::vector<std::uint8_t> pic(kRdsWidth * kRdsHeight, 15);
  for (int y = 2; y <= 466; ++y) {
    for (int x = 66; x <= 637; ++x) {
      int dx = x - 352, dy = y - 234;
      pic[y * kRdsWidth + x] = static_cast<std::uint8_t>(color[(dx * dx + dy * dy) / 900 % 16]);
    }
  }
  return pic;
}

void BM_LiveStereogram(benchmark::State& state) {
  const std::vector<std::uint8_t> map = ring_map();
  std::vector<std::uint8_t> out(map.size());
  const int kindoffset = static_cast<int>(state.range(0));
  for (auto _ : state) {
    live_stereogram(map.data(), kindoffset, 0, 50, 7, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LiveStereogram)
    ->Arg(kKindBlackWhite)
    ->Arg(kKind4Color)
    ->Arg(kKind16Color)
    ->Arg(kKindSuperColor)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
