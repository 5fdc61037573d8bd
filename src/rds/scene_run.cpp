/*
 * Makes stereograms from scenes: each frame is turned into a depth map in memory, then drawn by
 * the free generator. make_scene_stereograms loads the scene once and loops over the frames,
 * building a fresh DepthStereogram for each. A single picture goes through write_stereogram to an
 * image file, while turns and animations fill a whole-frame buffer that is handed to one sink
 * shared by all frames. Failures return at once with an exit status, so the sink's finish() is
 * reached only when every frame was written.
 */
#include "rds/scene_run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/safe_write.h"
#include "rds/band_render.h"
#include "rds/depth_map_out.h"
#include "rds/frame_pattern.h"
#include "rds/frame_sink.h"
#include "rds/scene_input.h"

namespace rds {

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The free generator over a depth map in memory.
class DepthStereogram {
 public:
  // Copies the parameters and fills in a size of 0 from the depth map, each side by itself. The
  // depth samples are not copied: rows_ refers to the rows of `depth`, which must outlive this
  // object.
  DepthStereogram(const stereo::FreeParams& base, const render::DepthImage& depth) : params_(base) {
    // A model is rendered at the output size; a depth pass is resampled to it.
    if (params_.width == 0) params_.width = depth.width;
    if (params_.height == 0) params_.height = depth.height;
    rows_.width = depth.width, rows_.height = depth.height;
    for (int y = 0; y < depth.height; ++y) rows_.rows.push_back(depth.row(y));
  }
  // The parameters' fault, or the generator made.
  base::Result<> start() {
    // The check comes first, so a generator is built only from parameters and rows that passed it.
    // render() uses generator_ without testing it, so it may be called only after start() has
    // succeeded.
    BASE_TRY(stereo::check_generator(params_, rows_));
    generator_.emplace(params_, rows_);
    return {};
  }
  const stereo::FreeParams& params() const { return params_; }
  const stereo::DepthRows& rows() const { return rows_; }
  // Renders every row on `threads` threads into `emit`, in order.
  bool render(stereo::RowFormat format, int channels, int threads, const EmitRows& emit) const {
    const long row_bytes = static_cast<long>(params_.width) * channels;
    // One thread fewer than given is asked for, but at least one: 8 gives 7, and 1 stays 1.
    return render_in_bands(
        row_bytes, params_.height, std::max(1, threads - 1),
        [&](int y, std::uint8_t* out) { generator_->render_row(y, out, format); }, emit);
  }

 private:
  stereo::FreeParams params_;
  stereo::DepthRows rows_;
  std::optional<stereo::FreeGenerator> generator_;
};

// One stereogram into `output`.
int write_stereogram(const DepthStereogram& s, const std::string& output, ImageWriter::Kind kind,
                     int threads) {
  // Grey output needs one byte a pixel instead of three; the writer, the row format and row_bytes
  // must all agree on this count.
  const int channels = grey_rows(s.params()) ? 1 : 3;
  auto opened = ImageWriter::open(output, kind, s.params().width, s.params().height, channels, threads);
  if (!opened) return report_failure(kStatusOutput, opened.error().message());
  ImageWriter* writer = opened->get();
  // Colour rows are made in the order the writer wants, so they can be passed on without swapping
  // bytes.
  const stereo::RowFormat format = channels == 1   ? stereo::RowFormat::kGrey
                                   : writer->bgr() ? stereo::RowFormat::kBgr
                                                   : stereo::RowFormat::kRgb;
  const long row_bytes = static_cast<long>(s.params().width) * channels;
  const bool written = s.render(format, channels, threads, [&](int, const std::uint8_t* r, int count) {
    return writer->write_rows(r, count, row_bytes);
  });
  if (!written) return report_failure(kStatusOutput, base::writing_failed(output));
  // The file is finished only after every row was accepted; a failed write has returned above.
  if (const auto finished = writer->finish(); !finished)
    return report_failure(kStatusOutput, finished.error().message());
  return 0;
}

}  // namespace

video::Rate scene_rate(const Options& opt) {
  const double fps = opt.animation.fps;
  if (fps <= 0) return {25, 1};
  // A whole number within 1e-9 keeps the denominator 1, so 30 gives 30/1; others are kept to
  // thousandths, so 29.97 gives 29970/1000.
  if (std::abs(fps - std::round(fps)) < 1e-9) return {static_cast<int>(std::lround(fps)), 1};
  return {static_cast<int>(std::lround(fps * 1000)), 1000};
}

base::Result<> write_depth_png(const std::string& path, const render::DepthImage& depth) {
  auto opened = ImageWriter::open_grey16(path, depth.width, depth.height);
  if (!opened) return opened.error();
  ImageWriter* w = opened->get();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(depth.width) * 2);
  for (int y = 0; y < depth.height; ++y) {
    const std::uint16_t* d = depth.row(y);
    for (int x = 0; x < depth.width; ++x) {
      // PNG stores 16-bit samples high byte first, whatever the machine's own order: 0x1234
      // becomes 0x12, 0x34.
      row[2 * x] = static_cast<std::uint8_t>(d[x] >> 8);
      row[2 * x + 1] = static_cast<std::uint8_t>(d[x]);
    }
    // After a refused row the rest is skipped, and the result is what finish() returns.
    if (!w->write_rows(row.data(), 1, static_cast<long>(row.size()))) break;
  }
  return w->finish();
}

int make_scene_stereograms(const Options& opt, const stereo::FreeParams& params, const Job& job,
                           int threads) {
  const OutputKind out_kind = output_kind(job.output);
  // A turn always goes to a frame sink, and so does a single frame with an animation output. A
  // number pattern without a turn does not: it is passed to write_stereogram as an ordinary file
  // name.
  const bool frames_out =
      opt.scene.turntable > 0 || (out_kind != OutputKind::kNone && out_kind != OutputKind::kPattern);
  // These usage errors are found before the scene is opened, so a long load is not wasted on them.
  // A turn's depth maps need a pattern because each frame writes its own.
  if (opt.scene.turntable > 0) {
    if (out_kind == OutputKind::kNone)
      return report_failure(kStatusUsage,
                            "--turntable writes frames: name an animation (.gif, .webp, .mp4, .webm, "
                            ".mkv) or a number pattern such as out%03d.png, not '" +
                                job.output + "'");
    if (!opt.depth_map.empty() && !is_frame_pattern(opt.depth_map))
      return report_failure(kStatusUsage, "with --turntable, --depth-map needs a number pattern too");
  }
  auto scene = Scene::open(opt, job.input);
  if (!scene) return report_failure(kStatusInput, job.input + ": " + scene.error().message());
  const bool timing = std::getenv("TESSARO_RDS_TIMES") != nullptr;
  // Without a turn the count is 0, which still makes one frame.
  const int frames = std::max(1, opt.scene.turntable);
  // Both outlive the loop: the sink collects all frames, and the buffer is sized once and reused.
  std::unique_ptr<FrameSink> sink;
  std::vector<std::uint8_t> frame;
  for (int f = 0; f < frames; ++f) {
    render::RenderStats stats;
    const auto start = std::chrono::steady_clock::now();
    // A size still 0 is passed on as it is: a model then takes its default size, and float depth
    // keeps its own size in any case.
    auto depth = scene->depth(f, params.width, params.height, threads, &stats);
    if (!depth) return report_failure(kStatusInput, job.input + ": " + depth.error().message());
    const double rendered = seconds_since(start);
    // Starts from the caller's `params` in every frame, not from the sizes filled in for the last
    // one. It refers to `depth`, which is declared before it and so destroyed after it.
    DepthStereogram s(params, *depth);
    if (const auto started = s.start(); !started)
      return report_failure(kStatusUsage, job.input + ": " + started.error().message());
    // The depth map as the stereogram is made from it: a model's rendering
    // or a depth pass fitted to the output, beside the guides.
    if (!opt.depth_map.empty()) {
      const std::string name = opt.scene.turntable > 0 ? frame_file_name(opt.depth_map, f) : opt.depth_map;
      if (auto w = write_depth_map(name, s.params(), s.rows(), threads); !w)
        return report_failure(kStatusOutput, w.error().message());
    }
    // Taken after the depth map file is written, so that neither the depth time nor the stereogram
    // time includes that writing.
    const auto made = std::chrono::steady_clock::now();
    if (!frames_out) {
      if (const int st = write_stereogram(s, job.output, job.kind, threads); st != 0) return st;
    } else {
      const int channels = grey_rows(s.params()) ? 1 : 3;
      // Opened at the first frame because the output size may be known only once a depth map
      // exists.
      if (!sink) {
        SinkShape shape;
        shape.width = s.params().width, shape.height = s.params().height;
        shape.channels = channels;
        shape.rate = scene_rate(opt);
        shape.quality = opt.animation.quality;
        auto opened = open_frame_sink(job.output, shape);
        if (!opened) return report_failure(kStatusOutput, opened.error().message());
        sink = std::move(*opened);
        frame.resize(static_cast<std::size_t>(shape.width) * shape.height * channels);
      }
      const long row_bytes = static_cast<long>(s.params().width) * channels;
      // The sink takes whole frames, so each band is copied to its place: with 3000 bytes a row, a
      // band starting at row 64 lands at byte 192000.
      s.render(sink->row_format(), channels, threads, [&](int y, const std::uint8_t* r, int count) {
        std::copy(r, r + count * row_bytes, frame.data() + y * row_bytes);
        return true;
      });
      if (auto w = sink->write(f, frame.data(), row_bytes); !w)
        return report_failure(kStatusOutput, w.error().message());
    }
    if (timing)
      std::fprintf(stderr, "tessaro-rds: %s: load %.1f ms, depth %.1f ms (bounds %.1f), stereogram %.1f ms\n",
                   job.input.c_str(), scene->load_seconds * 1e3, rendered * 1e3, stats.bounds_seconds * 1e3,
                   seconds_since(made) * 1e3);
  }
  // There is no sink when the picture went through write_stereogram, which finishes its own file.
  if (sink)
    if (auto done = sink->finish(); !done) return report_failure(kStatusOutput, done.error().message());
  return 0;
}

}  // namespace rds
