// The live view's cost per frame: the stereogram of the whole screen for
// each kind, on a depth map that rises and falls on every row (the view is
// recomputed within a frame of every change, so this must stay well under
// a frame's time).
#include "stereo/live_view.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/live.h"
#include "geometry/geometry.h"
#include "host/frame.h"
#include "host/live_view.h"
#include "screen/graphics.h"
#include "stereo/generator.h"
#include "stereo/random.h"
#include "workspace/palette.h"

namespace {

using namespace tessaro;

std::vector<std::uint8_t> ring_map() {
  std::vector<std::uint8_t> pic(geometry::kScreenWidth * geometry::kScreenHeight, 15);
  for (int y = 2; y <= 466; ++y) {
    for (int x = 66; x <= 637; ++x) {
      int dx = x - 352, dy = y - 234;
      pic[y * geometry::kScreenWidth + x] = static_cast<std::uint8_t>(color[(dx * dx + dy * dy) / 900 % 16]);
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

// The peer: OKAY's own computation of the same picture in place.
void BM_OkayStereogram(benchmark::State& state) {
  const std::vector<std::uint8_t> map = ring_map();
  static RdsPicture pic;
  const int kindoffset = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::memcpy(pic, map.data(), sizeof pic);
    compute_stereogram(pic, {kindoffset, 0, 50, 7}, rds_state);
    benchmark::DoNotOptimize(pic[479][639]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OkayStereogram)
    ->Arg(kKindBlackWhite)
    ->Arg(kKind4Color)
    ->Arg(kKind16Color)
    ->Arg(kKindSuperColor)
    ->Unit(benchmark::kMicrosecond);

// What the live window does per frame, short of the texture upload: the
// program's view of the screen it has open (the same rings painted on
// it), then each index to its colour.
void BM_LiveWindowFrame(benchmark::State& state) {
  registerbgidriver(VGA_driver);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  const std::vector<std::uint8_t> map = ring_map();
  for (int y = 0; y < geometry::kScreenHeight; ++y)
    for (int x = 0; x < geometry::kScreenWidth; ++x) putpixel(x, y, map[y * geometry::kScreenWidth + x]);
  toggle_live_view();
  std::vector<std::uint8_t> live(map.size());
  std::vector<std::uint32_t> argb(map.size());
  for (auto _ : state) {
    host::render_live_view(live.data());
    std::uint32_t colour[16];
    const host::FrameColors c = host::frame_colors();
    for (int i = 0; i < 16; ++i)
      colour[i] = 0xFF000000u | (std::uint32_t{c[i].r} << 16) | (std::uint32_t{c[i].g} << 8) | c[i].b;
    for (std::size_t i = 0; i < live.size(); ++i) argb[i] = colour[live[i] & 15];
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  }
  toggle_live_view();
}
BENCHMARK(BM_LiveWindowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
