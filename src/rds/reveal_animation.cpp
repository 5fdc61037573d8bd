#include "rds/reveal_animation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rds/frame_pattern.h"
#include "rds/frame_sink.h"
#include "rds/frame_source.h"
#include "rds/free_run.h"
#include "rds/progress.h"
#include "rds/reveal_run.h"
#include "rds/reveal_sample.h"
#include "stereo/reveal.h"

namespace rds {

namespace {

// How one frame decoded.
struct Verdict {
  bool stereogram = false;
  double confidence = 0;
  double near = 0, far = 0;            // the range its depth spans
  double seen_near = 0, seen_far = 0;  // the range its separations span, with one scale
  bool gave_up = false;                // the decoder stopped early
  std::string why;                     // why it is no stereogram
};

// Frames are decoded side by side, each on a few threads (a frame of few
// bands gives its decoder little to share), and handed to the sink in
// order. Frames that are no stereogram come out far; those before the
// first stereogram are only counted until one comes, so that a run in
// which no frame is one writes nothing. With a scale found, every frame's
// depth spans that one range; else (hints given, or no scale to be had)
// each frame is planned on its own.
class RevealAnimation {
 public:
  RevealAnimation(const Options& opt, FrameSource& source, FrameSink& sink,
                  std::shared_future<RevealScale> scale, int channels, long long first, long long end,
                  int threads)
      : opt_(opt),
        source_(source),
        sink_(sink),
        scale_(std::move(scale)),
        width_(source.width()),
        height_(source.height()),
        channels_(channels),
        first_(first),
        next_take_(first),
        next_write_(first),
        end_(end) {
    // Reading and the range's guess are a frame's own work: the threads
    // are shared among frames.
    frame_threads_ = reveal_frame_threads(width_, height_, threads);
    workers_ = std::max(1, threads / frame_threads_);
    window_ = 2 * workers_;
    row_bytes_ = static_cast<long>(width_) * channels_;
  }

  int run() {
    int status = 0;
    progress_.emplace(opt_.output);
    {
      std::vector<std::jthread> workers;
      for (int i = 0; i < workers_; ++i) workers.emplace_back([this] { work(); });
      status = write_frames();
      stop();
    }
    progress_.reset();  // the line cleared before the last word
    if (status != 0) return report_failure(status, failure_);
    say_how_it_went();
    return 0;
  }

 private:
  struct Frame {
    std::vector<std::uint8_t> pixels;
    Verdict verdict;
  };

  void stop() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    room_.notify_all();
  }

  // The calling thread: frames handed to the sink in order.
  int write_frames() {
    long long end = 0;  // end_ as last seen
    for (long long f = first_;; ++f) {
      Frame frame;
      {
        std::unique_lock lock(m_);
        done_.wait(lock, [&] { return f >= end_ || f >= error_frame_ || finished_.count(f) != 0; });
        if (f >= error_frame_) return fail(error_);
        end = end_;
        if (f >= end) break;
        frame = std::move(finished_[f]);
        finished_.erase(f);
      }
      const Verdict& v = frame.verdict;
      if (v.stereogram) {
        confidences_.push_back(v.confidence);
        if (stereograms_ > 0 && (v.near != near_sep_ || v.far != far_sep_)) ranges_differ_ = true;
        near_sep_ = stereograms_ == 0 ? v.near : std::min(near_sep_, v.near);
        far_sep_ = std::max(far_sep_, v.far);
        if (v.seen_far > 0 && (v.seen_near < v.near || v.seen_far > v.far)) {
          if (beyond_++ == 0) first_beyond_ = f;
          seen_near_ = std::min(seen_near_, v.seen_near);
          seen_far_ = std::max(seen_far_, v.seen_far);
        }
        ++stereograms_;
      } else {
        if (others_++ == 0) first_other_ = f;
        if (first_why_.empty()) first_why_ = v.why;
      }
      if (stereograms_ > 0) {
        // The far frames held back until now, then this one.
        for (; written_ < f - first_; ++written_)
          if (const int s = write(far_frame()); s != 0) return s;
        if (const int s = write(v.stereogram ? frame.pixels.data() : far_frame()); s != 0) return s;
        ++written_;
      }
      {
        std::lock_guard lock(m_);
        next_write_ = f + 1;
        spare_.push_back(std::move(frame.pixels));
      }
      room_.notify_all();
      progress_->frames(f - first_ + 1, end == LLONG_MAX ? -1 : end - first_);
    }
    if (end == first_) {
      failure_ = "--frames: " + opt_.input + " ends before frame " + std::to_string(first_);
      return kStatusUsage;
    }
    if (stereograms_ == 0) {
      failure_ = opt_.input + ": no frame is a stereogram (" + std::to_string(others_) + " frames; frame " +
                 std::to_string(first_other_) + ": " + first_why_ + "); nothing was written";
      return kStatusInput;
    }
    if (auto finished = sink_.finish(); !finished) {
      failure_ = finished.error().message();
      return kStatusOutput;
    }
    return 0;
  }

  int write(const std::uint8_t* pixels) {
    if (auto written = sink_.write(first_ + written_, pixels, row_bytes_); !written) {
      failure_ = written.error().message();
      return kStatusOutput;
    }
    return 0;
  }

  // A frame of far depth, for the frames that are no stereogram.
  const std::uint8_t* far_frame() {
    if (far_frame_.empty()) {
      far_frame_.resize(static_cast<std::size_t>(row_bytes_) * height_);
      const std::vector<float> zero(static_cast<std::size_t>(width_), 0.0f);
      const bool bgr = sink_.row_format() == stereo::RowFormat::kBgr;
      depth_row_bytes(opt_, zero.data(), width_, bgr, far_frame_.data());
      for (int y = 1; y < height_; ++y)
        std::copy(far_frame_.begin(), far_frame_.begin() + row_bytes_,
                  far_frame_.begin() + static_cast<std::ptrdiff_t>(y) * row_bytes_);
    }
    return far_frame_.data();
  }

  // A frame that cannot be read ends the run: what was written, said.
  int fail(const std::string& why) {
    failure_ = why;
    if (written_ > 0 && output_kind(opt_.output) == OutputKind::kPattern)
      failure_ += " (frames " + std::to_string(first_) + " to " + std::to_string(first_ + written_ - 1) +
                  " were written)";
    else
      failure_ += "; nothing was written";
    return kStatusInput;
  }

  // The other threads: the next frame read (in order: a video is read
  // one frame after another) and decoded.
  void work() {
    stereo::RgbImage picture;
    std::vector<std::uint8_t> own_size;
    for (;;) {
      long long f = 0;
      base::Result<bool> got = false;
      Frame frame;
      {
        std::unique_lock reading(read_m_);
        {
          std::unique_lock lock(m_);
          room_.wait(lock, [&] {
            return stop_ || next_take_ >= end_ || next_take_ >= error_frame_ ||
                   next_take_ < next_write_ + window_;
          });
          if (stop_ || next_take_ >= end_ || next_take_ >= error_frame_) return;
          f = next_take_++;
          if (!spare_.empty()) {
            frame.pixels = std::move(spare_.back());
            spare_.pop_back();
          }
        }
        if (source_.random_access()) reading.unlock();
        got = read(f, picture);
      }
      if (got && *got) {
        try {
          frame.pixels.resize(static_cast<std::size_t>(row_bytes_) * height_);
          decode(f, picture, frame, own_size);
        } catch (const std::bad_alloc&) {
          got = base::Error("not enough memory for this frame").context("frame " + std::to_string(f));
        }
      }
      {
        std::lock_guard lock(m_);
        if (!got) {
          if (f < error_frame_) {
            error_frame_ = f;
            error_ = got.error().message();
          }
        } else if (!*got) {
          end_ = std::min(end_, f);  // the video ended
        } else {
          finished_[f] = std::move(frame);
        }
      }
      done_.notify_all();
      room_.notify_all();
    }
  }

  // Frame f: true, false past the end, or why it cannot be read.
  base::Result<bool> read(long long f, stereo::RgbImage& picture) {
    try {
      auto got = source_.read_rgb(f, picture);
      // A video's failures name their frame themselves.
      if (!got)
        return source_.random_access() ? got.error().context("frame " + std::to_string(f))
                                       : got.error().context(opt_.input);
      return got;
    } catch (const std::bad_alloc&) {
      return base::Error("not enough memory for this frame").context("frame " + std::to_string(f));
    }
  }

  // Frame f's picture decoded into frame.pixels (at the first frame's
  // size) and frame.verdict.
  void decode(long long f, const stereo::RgbImage& picture, Frame& frame,
              std::vector<std::uint8_t>& own_size) {
    stereo::RevealParams rp = reveal_params(opt_);
    rp.threads = frame_threads_;
    const int w = picture.width, h = picture.height;
    const bool same = w == width_ && h == height_;
    std::vector<std::uint8_t>& out = same ? frame.pixels : own_size;
    Verdict& v = frame.verdict;
    const auto plan =
        scale().found() ? decode_over_scale(f, picture, rp, out, v) : decode_alone(picture, rp, out, v);
    if (!plan) {
      v.why = plan.error().message();
      return;
    }
    if (v.gave_up || v.confidence < stereo::kLeastRevealConfidence) {
      v.why = "no stereogram found: only " + std::to_string(std::lround(100 * v.confidence)) +
              " % of the picture matches clearly";
      return;
    }
    v.stereogram = true;
    v.near = plan->near;
    v.far = plan->far;
    if (!same) resample(own_size, w, h, frame.pixels);
  }

  // The frame planned on its own: over the hints, or its own range.
  base::Result<stereo::RevealPlan> decode_alone(const stereo::RgbImage& picture,
                                                const stereo::RevealParams& rp,
                                                std::vector<std::uint8_t>& out, Verdict& v) {
    auto plan = stereo::plan_reveal(picture, rp);
    if (plan) decode_with(*plan, picture, out, v);
    return plan;
  }

  // The frame's depth over the run's scale, the separations tried reaching
  // as far as those it shows (a sampled frame's own range is known). A
  // frame that hardly matches may lie beyond that reach altogether (another
  // scene, a smaller frame than the scale's width): its own range, guessed,
  // is tried as well.
  base::Result<stereo::RevealPlan> decode_over_scale(long long f, const stereo::RgbImage& picture,
                                                     const stereo::RevealParams& rp,
                                                     std::vector<std::uint8_t>& out, Verdict& v) {
    const RevealScale& scale = this->scale();
    const auto sampled = scale.guessed.find(f);
    stereo::Separations own = sampled != scale.guessed.end()
                                  ? sampled->second
                                  : stereo::reveal_range_near(picture, scale.range, rp.threads);
    auto plan = stereo::plan_reveal_over(picture, scale.range, own, rp);
    if (plan) decode_with(*plan, picture, out, v);
    if (!plan || v.gave_up || v.confidence < stereo::kLeastRevealConfidence) {
      // Planned on its own, as without a scale (and failing as it would).
      const auto alone = stereo::plan_reveal(picture, stereo::RevealParams{0, 0, rp.cross_eyed, rp.threads});
      if (!alone) return alone;
      if (!plan || alone->near < plan->lo || alone->far > plan->hi) {
        own = {alone->far, alone->near};
        plan = stereo::plan_reveal_over(picture, scale.range, own, rp);
        if (!plan) return plan;
        decode_with(*plan, picture, out, v);
      }
    }
    if (own.far_px > 0) {
      v.seen_far = own.far_px;
      v.seen_near = own.near_px;
    }
    return plan;
  }

  // The picture's depth by `plan` into out (rows of its own width).
  void decode_with(stereo::RevealPlan plan, const stereo::RgbImage& picture, std::vector<std::uint8_t>& out,
                   Verdict& v) {
    plan.give_up = true;
    const int w = picture.width, h = picture.height;
    const long row = static_cast<long>(w) * channels_;
    out.resize(static_cast<std::size_t>(row) * h);
    const bool bgr = sink_.row_format() == stereo::RowFormat::kBgr;
    stereo::RevealDepthRows depth(plan, w, [&](int y, const float* z) {
      depth_row_bytes(opt_, z, w, bgr, out.data() + static_cast<std::size_t>(y) * row);
    });
    const stereo::RevealStats stats =
        stereo::reveal_rows(picture, plan, [&](int, const float* s) { depth.push(s); });
    depth.finish();
    v.confidence = stats.confidence();
    v.gave_up = stats.gave_up;
  }

  // A frame of another size than the first: its depth to the first's size,
  // each output pixel taking the nearest decoded one.
  void resample(const std::vector<std::uint8_t>& in, int w, int h, std::vector<std::uint8_t>& out) const {
    for (int y = 0; y < height_; ++y) {
      const int sy = static_cast<int>(static_cast<long long>(y) * h / height_);
      const std::uint8_t* from = in.data() + static_cast<std::size_t>(sy) * w * channels_;
      std::uint8_t* to = out.data() + static_cast<std::size_t>(y) * row_bytes_;
      for (int x = 0; x < width_; ++x) {
        const int sx = static_cast<int>(static_cast<long long>(x) * w / width_);
        for (int c = 0; c < channels_; ++c) to[x * channels_ + c] = from[sx * channels_ + c];
      }
    }
  }

  // One line: how many frames, how clearly the least and the middle one
  // decoded, and the frames that are no stereogram.
  void say_how_it_went() {
    std::sort(confidences_.begin(), confidences_.end());
    const auto percent = [](double c) { return std::to_string(std::lround(100 * c)) + " %"; };
    const long long all = stereograms_ + others_;
    std::string line =
        opt_.input + ": " + std::to_string(all) + (all == 1 ? " frame" : " frames") + " decoded, ";
    if (all == 1)
      line += percent(confidences_.front()) + " of it clearly";
    else
      line += percent(confidences_.front()) + " to " + percent(confidences_.back()) +
              " of a frame clearly (median " + percent(confidences_[confidences_.size() / 2]) + ")";
    line += " (separations " + std::to_string(std::lround(near_sep_)) + " to " +
            std::to_string(std::lround(far_sep_)) + " pixels)";
    // Each frame's depth spans the range guessed for it: one range given
    // spans them all alike.
    if (ranges_differ_)
      line += "; the frames' ranges differ" +
              (scale().why_none.empty() ? "" : " (" + scale().why_none + ")") +
              ": --separation=" + std::to_string(std::lround(far_sep_)) + "," +
              std::to_string(std::lround(near_sep_)) + " gives all frames one depth scale";
    // One scale for all, which some frames' depth went beyond: clamped
    // there; the range seen in all gives them room.
    if (beyond_ > 0)
      line += "; " + std::to_string(beyond_) +
              (beyond_ == 1 ? " frame reaches beyond that range and was"
                            : " frames reach beyond that range and were") +
              " clamped there (the first: frame " + std::to_string(first_beyond_) +
              "): --separation=" + std::to_string(std::lround(std::max(far_sep_, seen_far_))) + "," +
              std::to_string(std::lround(std::min(near_sep_, seen_near_))) + " spans them all";
    if (others_ > 0)
      line += "; " + std::to_string(others_) + (others_ == 1 ? " frame is" : " frames are") +
              " no stereogram and came out far (the first: frame " + std::to_string(first_other_) + ")";
    std::fprintf(stderr, "tessaro-rds: %s\n", line.c_str());
  }

  const Options& opt_;
  FrameSource& source_;
  FrameSink& sink_;
  // Known once the sample is done: frames are read meanwhile, and wait
  // for it to be decoded.
  std::shared_future<RevealScale> scale_;
  const RevealScale& scale() const { return scale_.get(); }
  const int width_, height_, channels_;
  long row_bytes_ = 0;
  int frame_threads_ = 1, workers_ = 1;
  long long window_ = 2;
  const long long first_;

  std::mutex read_m_;  // taken to take a frame and, for a video, to read it
  std::mutex m_;
  std::condition_variable room_, done_;
  long long next_take_, next_write_;
  long long end_;  // one past the last frame; falls when a video ends
  long long error_frame_ = LLONG_MAX;
  std::string error_;
  std::map<long long, Frame> finished_;
  std::vector<std::vector<std::uint8_t>> spare_;
  bool stop_ = false;

  // The writing thread's own.
  long long written_ = 0;  // frames handed to the sink, from first_
  std::vector<std::uint8_t> far_frame_;
  std::vector<double> confidences_;
  long long stereograms_ = 0, others_ = 0, first_other_ = -1;
  double near_sep_ = 0, far_sep_ = 0;
  bool ranges_differ_ = false;
  long long beyond_ = 0, first_beyond_ = -1;  // frames whose depth went beyond the one scale
  double seen_near_ = 1e300, seen_far_ = 0;
  std::string first_why_, failure_;
  std::optional<Progress> progress_;
};

}  // namespace

bool is_reveal_animation(const Options& opt) {
  if (is_frame_pattern(opt.input) || is_video_name(opt.input)) return true;
  const OutputKind out = output_kind(opt.output);
  return opt.format == Format::kAuto && out != OutputKind::kNone && out != OutputKind::kPattern;
}

int run_reveal_animation(const Options& opt) {
  if (output_kind(opt.output) == OutputKind::kNone)
    return report_failure(kStatusUsage, holds_no_animation(opt.output, "depth"));
  try {
    auto source = open_frame_source(opt.input);
    if (!source) return report_failure(kStatusInput, source.error().message());
    FrameSource& frames = **source;
    const AnimationOptions& a = opt.animation;
    const auto end = frames_end(frames, opt.input, a.first, a.last);
    if (!end) return report_failure(kStatusUsage, end.error().message());
    SinkShape shape;
    shape.width = frames.width();
    shape.height = frames.height();
    shape.channels = opt.reveal == Reveal::kAnaglyph ? 3 : 1;
    shape.rate = output_rate(a.fps, frames);
    shape.quality = a.quality;
    auto sink = open_frame_sink(opt.output, shape);
    if (!sink) return report_failure(kStatusOutput, sink.error().message());
    // Hints give every frame the same range as they are; without them one
    // is guessed over a sample of the frames, while the first frames are
    // read.
    const int threads = thread_count(opt);
    std::promise<RevealScale> scale;
    std::jthread sampler;
    if (reveal_params(opt).max_separation > 0) {
      scale.set_value({});
    } else if (threads == 1) {
      scale.set_value(sample_reveal_scale(opt, frames, threads));
    } else {
      sampler = std::jthread([&] {
        try {
          scale.set_value(sample_reveal_scale(opt, frames, threads));
        } catch (const std::bad_alloc&) {
          RevealScale none;
          none.why_none = "there was not enough memory to sample them";
          scale.set_value(std::move(none));
        }
      });
    }
    return RevealAnimation(opt, frames, **sink, scale.get_future().share(), shape.channels, a.first, *end,
                           threads)
        .run();
  } catch (const std::bad_alloc&) {
    return report_failure(kStatusInput, opt.input + ": not enough memory for these frames");
  }
}

}  // namespace rds
