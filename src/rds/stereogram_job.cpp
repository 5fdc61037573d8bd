#include "rds/stereogram_job.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "base/safe_write.h"
#include "rds/band_render.h"
#include "rds/depth_map_out.h"
#include "rds/depth_stream.h"
#include "rds/image_writer.h"
#include "rds/progress.h"

namespace rds {

namespace {

std::string display_name(const std::string& path) {
  return path == "-" ? "standard output" : path;
}

class StereogramJob : private DepthStream::Consumer {
 public:
  StereogramJob(const stereo::FreeParams& params, const Job& job, int threads)
      : params_(params),
        job_(job),
        threads_(threads),
        depth_(job.input, threads, params.height),
        progress_(display_name(job.output)) {}

  int make() {
    if (threads_ == 1) {
      // All on this thread: each band is rendered as soon as its depth
      // rows are read.
      const auto read = depth_.read_here(*this);
      if (status_ != 0) return report();
      if (!read) return fail(kStatusInput, job_.input + ": " + read.error().message());
      if (!emit_ok_) return status_ != 0 ? report() : fail(kStatusOutput, "");
    } else {
      // The depth map's reader keeps two threads busy (inflating and
      // unfiltering); more renderers than the rest would only take turns
      // with them. They start while the reader reads the header.
      BandRenderer renderer(std::max(1, threads_ - 2));
      // Once the shape is known the parameters are checked first, whatever
      // the reader meets meanwhile, so that a run says the same as on one
      // thread (where the rows come only after that check).
      if (const auto shape = depth_.wait_shape(); !shape)
        return fail(kStatusInput, job_.input + ": " + shape.error().message());
      // The ring's fresh pages are made on a thread of their own, so that
      // this one starts the renderers at once (a little faster than making
      // them here first, in interleaved runs); joined on every way out.
      const std::jthread present([&] { depth_.make_ring_present(); });
      if (!start(depth_.width(), depth_.height())) return report();
      const auto render = [&](int y, std::uint8_t* out) {
        if (depth_.wait_rows(generator_->last_source_row(y))) {
          generator_->render_row(y, out, format_);
        } else {
          std::fill(out, out + row_bytes_, std::uint8_t{0});  // never written: the work stops
        }
      };
      // Once a band cannot be written, the reader and the renderers
      // waiting for its rows stop at once (else they would wait for room
      // and rows that never come).
      const auto emit = [&](int y, const std::uint8_t* rows, int count) {
        const bool ok = this->emit(y, rows, count);
        if (!ok) depth_.cancel();
        return ok;
      };
      const bool written = renderer.run(row_bytes_, params_.height, render, emit);
      if (!written) depth_.cancel();
      // Damage late in the depth map is found only as it streams in; the
      // output file is then not replaced.
      if (const auto read = depth_.finish(); !read)
        return fail(kStatusInput, job_.input + ": " + read.error().message());
      if (!written) return status_ != 0 ? report() : fail(kStatusOutput, "");
    }
    // The depth map first: when it cannot be completed, the stereogram is
    // not written either.
    if (depth_map_)
      if (auto done = depth_map_->finish(); !done) return fail(kStatusOutput, done.error().message());
    if (const auto finished = writer_->finish(); !finished)
      return fail(kStatusOutput, finished.error().message());
    return 0;
  }

 private:
  // The depth map's size is known: the generator and the output file.
  base::Result<> start(int width, int height) override {
    params_.width = params_.width ? params_.width : width;
    params_.height = params_.height ? params_.height : height;
    if (const auto checked = stereo::check_params(params_); !checked) {
      set(kStatusUsage, job_.input + ": " + checked.error().message());
      return checked;
    }
    // The engine checks the depth map itself (its sides, for one); what it
    // refuses is bad input.
    stereo::DepthRows rows = depth_.rows();
    if (const auto checked = stereo::check_generator(params_, rows); !checked) {
      set(kStatusInput, job_.input + ": " + checked.error().message());
      return checked;
    }
    generator_.emplace(params_, std::move(rows));
    if (!job_.depth_map.empty()) {
      auto opened = DepthMapOut::open(job_.depth_map, params_, depth_.rows(), threads_);
      if (!opened) {
        set(kStatusOutput, opened.error().message());
        return opened.error();
      }
      depth_map_ = std::move(*opened);
    }
    const int channels = grey_rows(params_) ? 1 : 3;
    // A band: only its rows, into its part of the file; the depth rows
    // above the band's are not kept.
    first_ = job_.band.first(params_.height);
    end_ = job_.band.end(params_.height);
    next_ = first_;
    auto writer = ImageWriter::open(job_.output, job_.kind, params_.width, params_.height, channels, threads_,
                                    ImageWriter::Part{first_, end_});
    if (!writer) {
      set(kStatusOutput, writer.error().message());
      return writer.error();
    }
    writer_ = std::move(*writer);
    if (job_.commits != nullptr) writer_->defer_commit(*job_.commits, job_.index);
    // The rows come from the generator in the file's own byte order.
    format_ = channels == 1    ? stereo::RowFormat::kGrey
              : writer_->bgr() ? stereo::RowFormat::kBgr
                               : stereo::RowFormat::kRgb;
    row_bytes_ = static_cast<long>(params_.width) * channels;
    band_.resize(static_cast<std::size_t>(row_bytes_) * static_cast<std::size_t>(band_rows(row_bytes_)));
    if (first_ > 0) depth_.release_before(first_ < params_.height ? generator_->first_source_row(first_) : 0);
    if (!job_.band.whole()) progress_.update(0, end_ - first_);
    return {};
  }

  // On one thread: renders and writes the bands whose depth rows are in.
  bool rows_ready(int ready) override {
    const int band = band_rows(row_bytes_);
    while (emit_ok_ && next_ < end_) {
      const int first = next_, count = std::min(band, end_ - first);
      if (ready < depth_.height() && generator_->last_source_row(first + count - 1) >= ready) break;
      for (int i = 0; i < count; ++i)
        generator_->render_row(first + i, band_.data() + static_cast<std::size_t>(i) * row_bytes_, format_);
      next_ += count;
      emit_ok_ = emit(first, band_.data(), count);
    }
    // A band's last row made: the rest of the depth map is read on
    // without being kept (damage there still fails the run).
    return emit_ok_ && next_ < end_;
  }

  bool emit(int y, const std::uint8_t* rows, int count) {
    if (depth_.failed()) return false;
    progress_.update(y + count - first_, end_ - first_);
    if (!writer_->write_rows(rows, count, row_bytes_)) return false;
    // Its depth rows are still in until they are released below.
    if (depth_map_ && !depth_map_->write_rows(count)) {
      set(kStatusOutput, base::writing_failed(job_.depth_map));
      return false;
    }
    depth_.release_before(y + count < end_ ? generator_->first_source_row(y + count) : depth_.height());
    return true;
  }

  void set(int status, const std::string& message) {
    status_ = status;
    message_ = message;
  }
  int report() { return fail(status_, message_); }
  int fail(int status, std::string message) {
    if (message.empty()) message = base::writing_failed(display_name(job_.output));
    return report_failure(status, message);
  }

  stereo::FreeParams params_;
  const Job& job_;
  int threads_;
  DepthStream depth_;
  std::optional<stereo::FreeGenerator> generator_;
  std::unique_ptr<ImageWriter> writer_;
  std::unique_ptr<DepthMapOut> depth_map_;  // --depth-map
  stereo::RowFormat format_ = stereo::RowFormat::kRgb;
  long row_bytes_ = 0;
  Progress progress_;
  std::vector<std::uint8_t> band_;  // one thread's band
  int first_ = 0, end_ = 0;         // the rows this run makes (job_.band's)
  int next_ = 0;                    // one thread: the next row to render
  bool emit_ok_ = true;
  int status_ = 0;
  std::string message_;
};

}  // namespace

int make_stereogram(const stereo::FreeParams& params, const Job& job, int threads) {
  return StereogramJob(params, job, threads).make();
}

}  // namespace rds
