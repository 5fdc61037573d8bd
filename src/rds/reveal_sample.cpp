#include "rds/reveal_sample.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "rds/progress.h"
#include "stereo/reveal.h"
#include "stereo/reveal_decode.h"

namespace rds {

namespace {

// Every frame of a short animation; for a long one a frame in kEvery, so
// that a stretch of a second or two with nearer or farther depth than the
// rest is seen too. A sampled frame's guess costs about as much as
// decoding a frame, so the sample is a small share of a long run only.
constexpr long long kLeastSampled = 8;
constexpr long long kEvery = 32;

}  // namespace

int reveal_frame_threads(int width, int height, int threads) {
  const int band = stereo::detail::band_rows(width);
  const int bands = (height + band - 1) / band;
  return std::clamp(bands / 16, 1, std::max(1, threads / 2));
}

std::vector<long long> sampled_frames(long long count) {
  if (count <= 0) return {};
  const long long n = std::min(count, std::max(kLeastSampled, count / kEvery));
  std::vector<long long> frames;
  if (n == 1) return {0};
  frames.reserve(static_cast<std::size_t>(n));
  for (long long i = 0; i < n; ++i) frames.push_back((i * (count - 1) + (n - 1) / 2) / (n - 1));
  return frames;
}

RevealScale sample_reveal_scale(const Options& opt, FrameSource& source, int threads) {
  RevealScale scale;
  // A video is read one frame after another: a second reader of its own.
  std::unique_ptr<FrameSource> own;
  FrameSource* from = &source;
  if (!source.random_access()) {
    auto opened = open_frame_source(opt.input, VideoDecoding::kAhead);
    if (!opened) {
      scale.why_none = "the input cannot be read twice";
      return scale;
    }
    own = std::move(*opened);
    from = own.get();
  }
  const std::vector<long long> frames = sampled_frames(from->count_hint());
  if (frames.empty()) {
    scale.why_none = "the input does not tell how many frames it holds";
    return scale;
  }
  const bool in_order = !from->random_access();
  // Frames side by side as the run takes them, so that the sample holds
  // no more pictures at a time than the run does. Each guess may take all
  // the threads: a video's frames come one after another, and the last
  // guesses of any sample would otherwise leave cores idle.
  const int frame_threads = reveal_frame_threads(from->width(), from->height(), threads);
  const int workers = static_cast<int>(
      std::clamp<long long>(threads / frame_threads, 1, static_cast<long long>(frames.size())));
  std::vector<stereo::Separations> found(frames.size(), stereo::Separations{0, 0});
  // A long video is read through for it before the first frame is made.
  Progress progress(opt.output + ": one depth scale from " + std::to_string(frames.size()) + " frames");
  std::mutex m;
  std::size_t next = 0, done = 0;
  bool ended = false;  // a video that ended or cannot be read further
  const auto read = [&](std::size_t i, stereo::RgbImage& picture) {
    try {
      const auto got = from->read_rgb(frames[i], picture);
      return got && *got;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  {
    std::vector<std::jthread> pool;
    for (int t = 0; t < workers; ++t)
      pool.emplace_back([&] {
        stereo::RgbImage picture;
        for (;;) {
          std::size_t i = 0;
          bool got = false;
          {
            const std::lock_guard lock(m);
            if (ended || next >= frames.size()) return;
            i = next++;
            if (in_order) ended = !(got = read(i, picture));
          }
          if (!in_order) got = read(i, picture);
          try {
            if (got) found[i] = stereo::reveal_range(picture, stereo::RevealParams{0, 0, false, threads});
          } catch (const std::bad_alloc&) {
          }
          const std::lock_guard lock(m);
          progress.update(static_cast<long long>(++done), static_cast<long long>(frames.size()));
        }
      });
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const stereo::Separations& r = found[i];
    if (!(r.far_px > 0)) continue;  // no stereogram, or not read
    scale.guessed[frames[i]] = r;
    scale.range = scale.found() ? stereo::Separations{std::max(scale.range.far_px, r.far_px),
                                                      std::min(scale.range.near_px, r.near_px)}
                                : r;
  }
  if (!scale.found())
    scale.why_none =
        "none of the " + std::to_string(frames.size()) + " frames sampled for one is a stereogram";
  return scale;
}

}  // namespace rds
