// The text tool's worst case: 64 characters at size 10, each drawn 19 x 19
// times (thickness 9) and advanced by its width, in the drawing area's
// viewport. The target is well under 50 ms per text.
#include <benchmark/benchmark.h>

#include "screen/graphics.h"

namespace {

void open_device() {
  static bool done = false;
  if (done) return;
  registerbgidriver(VGA_driver);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  for (int n = 1; n <= 10; ++n) registerfarbgifont(builtin_font(n));
  done = true;
}

void BM_ThickText(benchmark::State& state) {
  open_device();
  const int font = static_cast<int>(state.range(0));
  const char text[] = "The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHI";
  static_assert(sizeof text == 65, "64 characters");
  const int thickness = 9;
  setviewport(66, 2, 637, 466, 1);
  settextstyle(font, HORIZ_DIR, 10);
  setcolor(12);
  for (auto _ : state) {
    int x = 10;
    const int y = 100;
    for (const char* p = text; *p; ++p) {
      const char s[2] = {*p, 0};
      for (int dy = -thickness; dy <= thickness; ++dy)
        for (int dx = -thickness; dx <= thickness; ++dx) outtextxy(x + dx, y + dy, s);
      x += textwidth(s) + 2 * thickness;
    }
    benchmark::ClobberMemory();
  }
  setviewport(0, 0, 639, 479, 1);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
}
BENCHMARK(BM_ThickText)->Arg(DEFAULT_FONT)->Arg(SIMPLEX_FONT)->Arg(BOLD_FONT)->Unit(benchmark::kMillisecond);

}  // namespace
