// Device operations the tools lean on: area fill of the whole drawing
// area, the rubber-band ellipse, image blocks of the pop-up window.
#include <benchmark/benchmark.h>

#include <vector>

#include "draw/primitives.h"
#include "screen/graphics.h"

using namespace tessaro;

namespace {

// initgraph takes driver and mode by address, hence the two variables. Benchmarks call this before
// their timed loop, so start-up is not measured.
void open_device() {
  registerbgidriver(VGA_driver);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
}

void BM_FloodfillDrawingArea(benchmark::State& st) {
  open_device();
  // Both corners are inclusive: 637 - 66 + 1 = 572 wide, 466 - 2 + 1 = 465 high. Later coordinates
  // count from this corner, so (286, 232) is the middle.
  setviewport(66, 2, 637, 466, 1);
  int color = 1;
  for (auto _ : st) {
    // Alternate colours so every run repaints all 572x465 pixels.
    setfillstyle(SOLID_FILL, color);
    floodfill(286, 232, 15);
    color = color == 1 ? 2 : 1;
  }
  st.SetItemsProcessed(st.iterations() * 572 * 465);
}
BENCHMARK(BM_FloodfillDrawingArea)->Unit(benchmark::kMicrosecond);

void BM_FloodfillSerpentine(benchmark::State& st) {
  open_device();
  setviewport(66, 2, 637, 466, 1);
  setcolor(15);
  // Walls on the even rows leave a one-pixel gap, at x = 0 for y = 2, at x = 571 for y = 4 and so
  // on, so the fill must cross a whole corridor to reach the next.
  for (int y = 2, k = 0; y < 465; y += 2, ++k) line(k % 2 ? 0 : 1, y, k % 2 ? 570 : 571, y);
  int color = 1;
  for (auto _ : st) {
    setfillstyle(SOLID_FILL, color);
    floodfill(10, 0, 15);
    color = color == 1 ? 2 : 1;
  }
}
BENCHMARK(BM_FloodfillSerpentine)->Unit(benchmark::kMicrosecond);

void BM_InverteliRubberBand(benchmark::State& st) {
  open_device();
  for (auto _ : st) inverteli(320, 240, 200, 150);
}
BENCHMARK(BM_InverteliRubberBand)->Unit(benchmark::kMicrosecond);

void BM_WindowImageRoundTrip(benchmark::State& st) {
  open_device();
  std::vector<unsigned char> block(imagesize(170, 160, 470, 320));
  for (auto _ : st) {
    getimage(170, 160, 470, 320, block.data());
    // Putting the block back where it came from leaves the screen as it was, so all runs copy the
    // same pixels.
    putimage(170, 160, block.data(), COPY_PUT);
  }
}
BENCHMARK(BM_WindowImageRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_FillellipseLarge(benchmark::State& st) {
  open_device();
  setfillstyle(SOLID_FILL, 5);
  for (auto _ : st) fillellipse(320, 240, 280, 220);
}
BENCHMARK(BM_FillellipseLarge)->Unit(benchmark::kMicrosecond);

}  // namespace
