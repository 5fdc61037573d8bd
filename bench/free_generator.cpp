// The free generator on one thread: a 3840x2160 frame, row by row, from a
// depth map of the same size, for the cases the batch command is measured
// in (random dots, a tiled picture, oversampling), and the reveal decoder.
#include "stereo/free_generator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "stereo/reveal.h"

namespace {

using namespace stereo;

constexpr int kW = 3840, kH = 2160;

// Builds a row-major map from a ramp, a dome and a flat slab, with larger values nearer. Positions
// are fractions of the size, so the scene keeps its layout at 3840x2160 and at 1920x1080.
DepthMap16 scene16(int w, int h) {
  DepthMap16 d{w, h, std::vector<std::uint16_t>(static_cast<std::size_t>(w) * h)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The half-pixel offset samples pixel centres, which keeps u and v strictly between 0 and 1.
      const double u = (x + 0.5) / w, v = (y + 0.5) / h;
      double z = 0.15 * u;
      const double dx = u - 0.35, dy = v - 0.5;
      const double r2 = (dx * dx + dy * dy) / (0.22 * 0.22);
      // Inside the dome r2 is below 1, so the root is real. Taking the larger depth lets the ramp
      // show through near the rim, where the dome falls to 0. The radius is 0.22 of each
      // dimension, about 845 by 475 pixels at 3840x2160.
      if (r2 < 1) z = std::max(z, 0.9 * std::sqrt(1 - r2));
      if (u > 0.65 && u < 0.85 && v > 0.2 && v < 0.8) z = 0.6;
      // z stays between 0 and 0.9, so the scaled value fits 16 bits.
      d.depth[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint16_t>(z * 65535);
    }
  }
  return d;
}

// Large flat areas: the far plane with a near box right of the centre.
DepthMap16 box16(int w, int h) {
  // The vector starts zeroed, and those zeros are the far plane; the loops write just the box. At
  // 3840x2160 it covers x 2688 to 3263 and y 720 to 1439.
  DepthMap16 d{w, h, std::vector<std::uint16_t>(static_cast<std::size_t>(w) * h)};
  for (int y = h / 3; y < h * 2 / 3; ++y)
    for (int x = w * 7 / 10; x < w * 17 / 20; ++x) d.depth[static_cast<std::size_t>(y) * w + x] = 65535;
  return d;
}

RgbImage picture(int w, int h) {
  RgbImage p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  // Repeatable noise without a generator: the cast keeps bits 24 to 31 of the product. Index 1
  // gives 158, index 2 gives 60.
  for (std::size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  return p;
}

// pamstereogram's defaults: 100 dpi, 2.5 inches, depth a third.
FreeParams frame(PatternKind kind, int oversample) {
  // The depth is written 1.0 / 3 because 1 / 3 would be integer division and give 0.
  const Separations s = separations_from_geometry(100, 2.5, 1.0 / 3);
  FreeParams p;
  p.width = kW;
  p.height = kH;
  p.far_separation = s.far_px;
  p.near_separation = s.near_px;
  p.pattern = kind;
  p.oversample = oversample;
  return p;
}

// Times row rendering alone: the depth map and the generator are made before the loop. The loop
// and the row buffer use kW and kH, so p and depth must have that size too. The default scene is
// built anew for each call that omits depth.
void render_frame(benchmark::State& state, const FreeParams& p, DepthMap16 depth = scene16(kW, kH),
                  RowFormat format = RowFormat::kRgb) {
  const FreeGenerator g(p, std::move(depth));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(kW) * 3);
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) {
      g.render_row(y, row.data(), format);
      benchmark::DoNotOptimize(row.data());
    }
  }
  // A frame is 3840 * 2160 = 8.2944 million pixels; kIsRate divides the total by the elapsed time,
  // so 0.1 s a frame would show about 83.
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kW) * kH * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void BM_Frame4K_BlackWhite(benchmark::State& state) {
  render_frame(state, frame(PatternKind::kBlackWhite, 1));
}
// As tessaro-rds makes black and white dots: grey rows.
void BM_Frame4K_BoxOnFlat(benchmark::State& state) {
  render_frame(state, frame(PatternKind::kBlackWhite, 1), box16(kW, kH), RowFormat::kGrey);
}
void BM_Frame4K_Colour(benchmark::State& state) {
  render_frame(state, frame(PatternKind::kColour, 1));
}
void BM_Frame4K_Super(benchmark::State& state) {
  render_frame(state, frame(PatternKind::kSuperColor, 1));
}
void BM_Frame4K_LeftLinking(benchmark::State& state) {
  FreeParams p = frame(PatternKind::kBlackWhite, 1);
  p.linking = Linking::kLeft;
  render_frame(state, p);
}
void BM_Frame4K_Picture(benchmark::State& state) {
  // FreeParams holds a pointer to the picture, so it must outlive the generator. Being static, it
  // is also built once, however often the library calls this function.
  static const RgbImage pic = picture(128, 128);
  FreeParams p = frame(PatternKind::kPicture, 1);
  p.pattern_image = &pic;
  render_frame(state, p);
}
void BM_Frame4K_PictureOversample4(benchmark::State& state) {
  static const RgbImage pic = picture(128, 128);
  FreeParams p = frame(PatternKind::kPicture, 4);
  p.pattern_image = &pic;
  render_frame(state, p);
}
BENCHMARK(BM_Frame4K_BlackWhite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame4K_BoxOnFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame4K_Colour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame4K_Super)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame4K_LeftLinking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame4K_Picture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame4K_PictureOversample4)->Unit(benchmark::kMillisecond);

void BM_Reveal1080(benchmark::State& state) {
  FreeParams p = frame(PatternKind::kBlackWhite, 1);
  // frame() sets the 4K size, so both dimensions must be replaced before the generator is built to
  // match the smaller depth map.
  p.width = 1920;
  p.height = 1080;
  const FreeGenerator g(p, scene16(1920, 1080));
  RgbImage img{1920, 1080, std::vector<std::uint8_t>(1920 * 1080 * 3)};
  for (int y = 0; y < 1080; ++y) g.render_row(y, img.rgb.data() + y * 1920 * 3);
  RevealParams r;
  // The search range comes from the separations the picture was made with: near is the lower bound
  // and far the upper.
  r.min_separation = p.near_separation;
  r.max_separation = p.far_separation;
  for (auto _ : state) benchmark::DoNotOptimize(reveal_separations(img, r).data());
}
BENCHMARK(BM_Reveal1080)->Unit(benchmark::kMillisecond);

}  // namespace
