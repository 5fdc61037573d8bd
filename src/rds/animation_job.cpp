/*
 * Turns a run of depth frames into stereogram frames and hands them to a sink in order. Worker
 * threads read frames into a small ring of reusable slots and render them band by band, while the
 * calling thread waits for each frame in turn, writes it and frees its slot. One mutex guards the
 * slots' states and the counters; reading, rendering and writing happen with it released. A frame
 * that cannot be read, or the end of a video, stops further loading, yet the frames before it are
 * still finished and written. run_animation checks the options, opens both ends and starts the
 * job.
 */
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "rds/animation.h"
#include "rds/band_render.h"
#include "rds/frame_pattern.h"
#include "rds/frame_sink.h"
#include "rds/frame_source.h"
#include "rds/free_run.h"
#include "rds/progress.h"

namespace rds {

namespace {

// The dots of frame `frame` with --fresh-dots: a seed of its own, from the
// frame's number alone.
std::uint32_t frame_seed(std::uint32_t seed, long long frame) {
  // Unsigned arithmetic wraps by design. The + 1 keeps seed 0 with frame 0 from starting at 0,
  // which the mixing below would leave at 0. Since no state is carried between frames, the result
  // does not depend on which thread makes a frame or where the range starts.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(frame + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::uint32_t>(z ^ (z >> 31));
}

// A slot goes from kFree through kLoading, kRendering and kDone back to kFree. Its state says who
// may touch its data without the lock: the loading thread, the threads rendering separate bands,
// or the writer. The options, parameters, source and sink are held by reference and must outlive
// the job.
class AnimationJob {
 public:
  AnimationJob(const Options& opt, const stereo::FreeParams& params, FrameSource& source, FrameSink& sink,
               long long first, long long end, int threads)
      : opt_(opt),
        params_(params),
        source_(source),
        sink_(sink),
        first_(first),
        next_load_(first),
        end_(end),
        threads_(threads),
        progress_(opt.output) {
    format_ = sink.row_format();
    row_bytes_ = static_cast<long>(params.width) * (format_ == stereo::RowFormat::kGrey ? 1 : 3);
    band_ = band_rows(row_bytes_);
    // Rounded up, so a shorter last band is counted. With 1080 rows and bands of 64 this gives 17,
    // the last having 56 rows.
    bands_ = (params.height + band_ - 1) / band_;
    // A few frames in flight: enough to keep every thread busy while
    // frames are read, few enough that memory does not grow with the size.
    slots_.resize(static_cast<std::size_t>(std::clamp(threads / 2, 2, 8)));
  }

  int run() {
    // Leaving run() destroys this vector, and a jthread joins as it is destroyed. So stop_ must be
    // set and the workers woken before the return, or the join would wait forever.
    std::vector<std::jthread> workers;
    for (int i = 0; i < threads_; ++i) workers.emplace_back([this] { work(); });
    const int status = write_frames();
    {
      // Set under the lock, so it cannot fall between a worker's test of stop_ and its wait, where
      // the wake-up would be lost.
      std::lock_guard lock(m_);
      stop_ = true;
    }
    work_cv_.notify_all();
    return status;
  }

 private:
  struct Slot {
    enum class State { kFree, kLoading, kRendering, kDone } state = State::kFree;
    long long frame = -1;
    stereo::DepthMap16 depth;  // kept from frame to frame: its pages stay
    // Built on row pointers into `depth` above, so it is dropped before the slot takes another
    // frame.
    std::optional<stereo::FreeGenerator> generator;
    std::vector<std::uint8_t> pixels;
    int next_band = 0, bands_done = 0;
  };

  // The calling thread: frames written in order as they are done.
  int write_frames() {
    // No end condition here, because end_ may fall while this thread waits.
    for (long long f = first_;; ++f) {
      Slot* slot = nullptr;
      {
        std::unique_lock lock(m_);
        // Wakes for a finished frame, and also when this frame will never come because the input
        // ended or failed before it.
        done_cv_.wait(lock, [&] {
          if (f >= end_ || f >= error_frame_) return true;
          slot = find(f);
          return slot && slot->state == Slot::State::kDone;
        });
        // Frames before error_frame_ have been written by now, as f rises one at a time.
        if (f >= error_frame_) return fail_at(f);
        if (f >= end_) break;
      }
      // Written without the lock: workers leave a kDone slot alone, so they can load and render
      // other frames meanwhile.
      if (auto written = sink_.write(f, slot->pixels.data(), row_bytes_); !written) {
        stop_work();
        return report_failure(kStatusOutput, written.error().message());
      }
      {
        std::lock_guard lock(m_);
        slot->state = Slot::State::kFree;
        slot->generator.reset();
      }
      // Workers with nothing to render may be waiting for just this free slot.
      work_cv_.notify_all();
      progress_.frames(f - first_ + 1, end_ == LLONG_MAX ? -1 : end_ - first_);
    }
    // No frame was made at all. If --frames starts at 500 and the video has 300, the read of frame
    // 500 reports the end and end_ falls to 500, equal to first_.
    if (end_ == first_) {
      return report_failure(kStatusUsage,
                            "--frames: " + opt_.input + " ends before frame " + std::to_string(first_));
    }
    if (auto finished = sink_.finish(); !finished)
      return report_failure(kStatusOutput, finished.error().message());
    return 0;
  }

  // For numbered files the message names what is already on disk: with first_ 10 and a failure at
  // 13, frames 10 to 12.
  int fail_at(long long f) {
    std::string message = error_;
    if (f > first_ && output_kind(opt_.output) == OutputKind::kPattern)
      message += " (frames " + std::to_string(first_) + " to " + std::to_string(f - 1) + " were written)";
    else
      message += "; nothing was written";
    return report_failure(kStatusInput, message);
  }

  void stop_work() {
    std::lock_guard lock(m_);
    stop_ = true;
    work_cv_.notify_all();
  }

  // Call with m_ held. Free slots are passed over because they still carry the number of their
  // last frame. Null means that no worker has taken this frame yet.
  Slot* find(long long frame) {
    for (Slot& s : slots_)
      if (s.state != Slot::State::kFree && s.frame == frame) return &s;
    return nullptr;
  }

  // The other threads: bands of the earliest frame first, else the next
  // frame read into a free slot.
  void work() {
    // The lock is held throughout, except while rendering a band, reading a frame or waiting.
    std::unique_lock lock(m_);
    while (!stop_) {
      Slot* render = nullptr;
      // The earliest frame is the one the writer needs next, so finishing it first frees a slot
      // soonest.
      for (Slot& s : slots_)
        if (s.state == Slot::State::kRendering && s.next_band < bands_ &&
            (!render || s.frame < render->frame))
          render = &s;
      if (render) {
        // Claimed under the lock, so no two threads get the same band. The rows of different bands
        // do not overlap in `pixels`.
        const int band = render->next_band++;
        lock.unlock();
        const int y0 = band * band_, y1 = std::min(params_.height, y0 + band_);
        for (int y = y0; y < y1; ++y)
          render->generator->render_row(y, render->pixels.data() + static_cast<std::size_t>(y) * row_bytes_,
                                        format_);
        lock.lock();
        // Counted apart from next_band, as the band handed out last need not be finished last.
        if (++render->bands_done == bands_) {
          render->state = Slot::State::kDone;
          done_cv_.notify_all();
        }
        continue;
      }
      Slot* load = nullptr;
      // A source without random access must be read in order, so only one load runs at a time.
      // With random access several loads may overlap, and loading_ is not looked at.
      if (next_load_ < end_ && next_load_ < error_frame_ && (source_.random_access() || !loading_))
        for (Slot& s : slots_)
          if (s.state == Slot::State::kFree) {
            load = &s;
            break;
          }
      if (!load) {
        // The wait releases the lock, and the loop then looks at everything afresh, so an idle
        // wake-up does no harm.
        work_cv_.wait(lock);
        continue;
      }
      // Taken together with the slot under the lock, so frames are handed out once each and in
      // rising order.
      const long long f = next_load_++;
      load->state = Slot::State::kLoading;
      load->frame = f;
      loading_ = true;
      lock.unlock();
      const base::Result<bool> got = read_frame(f, *load);
      lock.lock();
      loading_ = false;
      // Three outcomes: true is a loaded frame, false the end of the input, and an error a frame
      // that could not be read. The last two give the slot back.
      if (got && *got) {
        load->state = Slot::State::kRendering;
        load->next_band = load->bands_done = 0;
      } else {
        load->state = Slot::State::kFree;
        if (got) {
          end_ = std::min(end_, f);  // the video ended
        } else if (f < error_frame_) {
          // Loads can fail out of order. If frame 7 fails and then frame 5, frame 5 is kept,
          // because the writer reaches it first.
          error_frame_ = f;
          error_ = got.error().message();
        }
        done_cv_.notify_all();
      }
      // There may now be bands to render, or the next frame of an in-order source may be read.
      work_cv_.notify_all();
    }
  }

  // Frame f into the slot, with its generator: true, false past the end,
  // or why the frame cannot be read.
  base::Result<bool> read_frame(long long f, Slot& slot) {
    // A video's failures name their frame themselves.
    const std::string source = source_.random_access() ? std::string() : opt_.input + ": ";
    const std::string where = source + "frame " + std::to_string(f);
    // An exception leaving a worker's thread function would end the program, so running out of
    // memory becomes an ordinary error for this frame.
    try {
      auto got = source_.read(f, slot.depth);
      if (!got) return source_.random_access() ? got.error().context(where) : got.error().context(opt_.input);
      if (!*got) return false;
      stereo::FreeParams p = params_;
      // Changes the copy `p` only; params_ is shared by all threads.
      if (opt_.animation.fresh_dots) p.seed = frame_seed(params_.seed, f);
      stereo::DepthRows rows{slot.depth.width, slot.depth.height, {}};
      rows.rows.resize(static_cast<std::size_t>(slot.depth.height));
      for (int y = 0; y < slot.depth.height; ++y)
        rows.rows[static_cast<std::size_t>(y)] =
            slot.depth.depth.data() + static_cast<std::size_t>(y) * slot.depth.width;
      if (const auto checked = stereo::check_generator(p, rows); !checked)
        return checked.error().context(where);
      slot.generator.emplace(p, std::move(rows));
      // The vector keeps its storage between frames, so after a slot's first frame this allocates
      // nothing.
      slot.pixels.resize(static_cast<std::size_t>(row_bytes_) * params_.height);
      return true;
    } catch (const std::bad_alloc&) {
      return base::Error("not enough memory for this frame").context(where);
    }
  }

  const Options& opt_;
  const stereo::FreeParams& params_;
  FrameSource& source_;
  FrameSink& sink_;
  stereo::RowFormat format_;
  long row_bytes_ = 0;
  int band_ = 0, bands_ = 0;
  const long long first_;
  std::mutex m_;
  // work_cv_ wakes the workers, done_cv_ the writing thread.
  std::condition_variable work_cv_, done_cv_;
  // Sized once in the constructor and never again, since threads keep pointers to slots while the
  // lock is released.
  std::vector<Slot> slots_;
  long long next_load_;
  long long end_;  // one past the last frame to make; falls when a video ends
  long long error_frame_ = LLONG_MAX;
  std::string error_;
  bool loading_ = false;
  bool stop_ = false;
  int threads_;
  Progress progress_;
};

bool animation_input(const std::string& input) {
  return is_frame_pattern(input) || is_video_name(input);
}

}  // namespace

bool is_animation_run(const Options& opt) {
  const OutputKind out = output_kind(opt.output);
  return animation_input(opt.input) || (out != OutputKind::kNone && out != OutputKind::kPattern);
}

// The source, sink and parameters live in this function, and the job only refers to them, so it
// must finish before they go. The output is opened last: bad options or an unreadable input fail
// before that.
int run_animation(const Options& opt) {
  // Frames come and go in buffers of megabytes. Mapped and unmapped each
  // time, every frame would fault in fresh pages under the process's one
  // memory-map lock (and flush the other cores' TLBs): the threads would
  // take turns. From the heap they are used again.
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  if (!opt.out_dir.empty())
    return report_failure(kStatusUsage, "an animation takes one INPUT and one OUTPUT (not -o)");
  if (opt.output == "-") return report_failure(kStatusUsage, "an animation cannot go to standard output");
  if (output_kind(opt.output) == OutputKind::kNone)
    return report_failure(kStatusUsage, holds_no_animation(opt.output, "stereo"));
  stereo::FreeParams params;
  FreePictures pictures;
  if (const int s = free_params(opt, params, pictures); s != 0) return s;
  try {
    auto source = open_frame_source(opt.input);
    if (!source) return report_failure(kStatusInput, source.error().message());
    FrameSource& frames = **source;
    // A width or height of 0 means not given, and the source's own is used. This must come before
    // check_params, which sees the final size.
    params.width = params.width ? params.width : frames.width();
    params.height = params.height ? params.height : frames.height();
    if (const auto checked = stereo::check_params(params); !checked)
      return report_failure(kStatusUsage, opt.input + ": " + checked.error().message());

    const AnimationOptions& a = opt.animation;
    const auto end = frames_end(frames, opt.input, a.first, a.last);
    if (!end) return report_failure(kStatusUsage, end.error().message());
    SinkShape shape;
    shape.width = params.width;
    shape.height = params.height;
    shape.channels = grey_rows(params) ? 1 : 3;
    shape.rate = output_rate(a.fps, frames);
    shape.quality = a.quality;
    auto sink = open_frame_sink(opt.output, shape);
    if (!sink) return report_failure(kStatusOutput, sink.error().message());
    // The sink's shape and the job's row size come from the same `params`, so these must not
    // change in between.
    return AnimationJob(opt, params, frames, **sink, a.first, *end, thread_count(opt)).run();
  } catch (const std::bad_alloc&) {
    return report_failure(kStatusInput, opt.input + ": not enough memory for these frames");
  }
}

}  // namespace rds
