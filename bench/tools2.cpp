// Speed of the text tool at its heaviest (64 characters, thickness 9, the
// largest size) and of a grab and a paste of the whole drawing area.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>

#include "draw/primitives.h"
#include "host/host.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/input.h"
#include "tools/tools.h"
#include "workspace/globals.h"

using namespace tessaro;

namespace {

// Feeds pointer states and keys to the tool whenever it waits for input.
class FeedBackend : public host::Backend {
 public:
  struct Step {
    int x, y, buttons, key;  // key < 0: a pointer step
  };
  // Like a person, the next step comes only once the tool spins on input.
  void poll(bool waiting) override {
    still = waiting ? still + 1 : 0;
    if (still < 4 || steps.empty()) return;
    still = 0;
    const Step s = steps.front();
    steps.pop_front();
    if (s.key >= 0) {
      host::push_key(s.key);
    } else {
      M_xpos.store(s.x);
      M_ypos.store(s.y);
      M_buttonstatus.store(s.buttons);
    }
  }
  void sleep_ms(unsigned) override {}
  std::deque<Step> steps;
  int still = 0;
};

FeedBackend feed;

void opendevice() {
  static bool open = false;
  if (open) return;
  registerbgidriver(VGA_driver);
  for (int f = 1; f <= 10; ++f) registerfarbgifont(builtin_font(f));
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  host::install_backend(&feed);
  tessaro::inittoolsettings();
  open = true;
}

void pattern() {
  resetviewport();
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x) putpixel(x, y, (x * 7 + y * 3 + (x / 5) * (y / 7)) & 15);
  tessaro::setdrawingviewport();
}

// A press at (px, py), the text typed, RETURN.
void BM_Text(benchmark::State& state) {
  opendevice();
  const int font = static_cast<int>(state.range(0));
  const int length = static_cast<int>(state.range(1));
  const int px = 70, py = 150;
  for (auto _ : state) {
    state.PauseTiming();
    feed.steps.clear();
    tessaro::toolsettings[30] = 9;
    tessaro::toolsettings[31] = static_cast<std::int16_t>(font);
    tessaro::toolsettings[32] = 9;
    pattern();
    M_xpos.store(px);
    M_ypos.store(py);
    M_buttonstatus.store(1);
    feed.steps.push_back({px, py, 0, -1});
    for (int i = 0; i < length; ++i) feed.steps.push_back({0, 0, 0, 'A' + (i * 7) % 26});
    feed.steps.push_back({0, 0, 0, 13});
    state.ResumeTiming();
    tessaro::Textdraw(15, 7);
  }
}
BENCHMARK(BM_Text)
    ->ArgNames({"font", "chars"})
    ->Args({SIMPLEX_FONT, 64})
    ->Args({SIMPLEX_FONT, 6})
    ->Args({DEFAULT_FONT, 64})
    ->Args({DEFAULT_FONT, 6})
    ->Args({TRIPLEX_FONT, 64})
    ->Args({GOTHIC_FONT, 64})
    ->Args({BOLD_FONT, 64})
    ->Args({GOTHIC_FONT, 12})
    ->Args({BOLD_FONT, 12})
    ->Unit(benchmark::kMillisecond);

// Selecting the whole area: a drag from corner to corner.
void BM_GrabWholeArea(benchmark::State& state) {
  opendevice();
  tessaro::swpfle = std::tmpfile();
  pattern();
  for (auto _ : state) {
    state.PauseTiming();
    feed.steps.clear();
    tessaro::grabimage = 1;
    M_xpos.store(66);
    M_ypos.store(2);
    M_buttonstatus.store(1);
    feed.steps.push_back({637, 466, 1, -1});
    feed.steps.push_back({637, 466, 0, -1});
    state.ResumeTiming();
    tessaro::Grab(7);
  }
  state.counters["width"] = tessaro::imageXlength;
  state.counters["height"] = tessaro::imageYlength;
  std::fclose(tessaro::swpfle);
  tessaro::swpfle = nullptr;
}
BENCHMARK(BM_GrabWholeArea)->Unit(benchmark::kMillisecond);

// Pasting a whole-area record at the area's top left.
void BM_PasteWholeArea(benchmark::State& state) {
  opendevice();
  tessaro::swpfle = std::tmpfile();
  pattern();
  tessaro::grabimage = 1;
  M_xpos.store(66);
  M_ypos.store(2);
  M_buttonstatus.store(1);
  feed.steps.push_back({637, 466, 1, -1});
  feed.steps.push_back({637, 466, 0, -1});
  tessaro::Grab(7);
  for (auto _ : state) {
    state.PauseTiming();
    feed.steps.clear();
    M_xpos.store(66);
    M_ypos.store(2);
    M_buttonstatus.store(state.range(0));
    feed.steps.push_back({66, 2, 0, -1});
    state.ResumeTiming();
    tessaro::Grab(7);
  }
  std::fclose(tessaro::swpfle);
  tessaro::swpfle = nullptr;
}
BENCHMARK(BM_PasteWholeArea)->ArgName("button")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
