/*
 * Makes a stereo pair out of one picture and a depth image. make_stereo_pair reads the picture
 * first, because its size fixes that of the depth codes, then synthesises a view for each eye
 * position it needs. The views leave either through write_rgb as a single picture or through a
 * frame sink as six frames. A failure is reported where it occurs and its status returned at once.
 */
#include "rds/pair_run.h"

#include <cstdio>
#include <cstdlib>

#include "rds/frame_sink.h"
#include "rds/picture_input.h"
#include "rds/scene_input.h"
#include "rds/scene_run.h"
#include "stereo/view_synthesis.h"

namespace rds {

namespace {

// The depth codes at width x height, nearest-neighbour resampled.
std::vector<std::uint16_t> resampled(const render::DepthImage& d, int width, int height) {
  std::vector<std::uint16_t> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // The product is taken in long long because it can exceed an int. Rounding down keeps the
    // index inside the source: with 4 source rows and 10 output rows, y = 9 gives 9 * 4 / 10 = 3,
    // the last one.
    const std::uint16_t* row = d.row(static_cast<int>(static_cast<long long>(y) * d.height / height));
    for (int x = 0; x < width; ++x)
      out[static_cast<std::size_t>(y) * width + x] = row[static_cast<long long>(x) * d.width / width];
  }
  return out;
}

// Writes `a`, with `beside` to its right when given, one row at a time through a single row
// buffer. The height is that of `a`, so `beside` must have at least as many rows. Returns 0, or
// the status of the failure it reported.
int write_rgb(const std::string& path, ImageWriter::Kind kind, const stereo::RgbImage& a,
              const stereo::RgbImage* beside, int threads) {
  const int width = a.width + (beside ? beside->width : 0);
  auto opened = ImageWriter::open(path, kind, width, a.height, 3, threads);
  if (!opened) return report_failure(kStatusOutput, opened.error().message());
  ImageWriter* w = opened->get();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < a.height; ++y) {
    const auto put = [&](const stereo::RgbImage& im, int x0) {
      const std::uint8_t* s = im.rgb.data() + static_cast<std::size_t>(y) * im.width * 3;
      // The source is red, green, blue. For a writer that wants the reverse, 2 - c puts sample 2,
      // blue, into byte 0.
      for (int x = 0; x < im.width; ++x)
        for (int c = 0; c < 3; ++c) row[3 * (x0 + x) + c] = s[3 * x + (w->bgr() ? 2 - c : c)];
    };
    put(a, 0);
    if (beside) put(*beside, a.width);
    // A failed write ends the loop without a message of its own; the result of finish() alone
    // decides what is reported and returned.
    if (!w->write_rows(row.data(), 1, static_cast<long>(row.size()))) break;
  }
  if (const auto finished = w->finish(); !finished)
    return report_failure(kStatusOutput, finished.error().message());
  return 0;
}

}  // namespace

int make_stereo_pair(const Options& opt, const stereo::FreeParams& params, const Job& job, int threads) {
  const StereoPair mode = opt.scene.stereo;
  // Checked before the picture and the depth are read, so that an unsuitable output name costs no
  // work.
  if (mode == StereoPair::kWiggle && output_kind(job.output) == OutputKind::kNone)
    return report_failure(kStatusUsage,
                          "--stereo=wiggle writes frames: name an animation (.gif, .webp, .mp4, "
                          ".webm, .mkv) or a number pattern such as wiggle%d.png, not '" +
                              job.output + "'");
  stereo::RgbImage picture;
  if (const auto read = read_rgb_image(opt.scene.image, picture, threads); !read)
    return report_failure(kStatusUsage, "--image=" + opt.scene.image + ": " + read.error().message());
  // The depth at the picture's size: a model is rendered at it.
  base::Result<render::DepthImage> depth = base::Error("");
  if (is_scene(job.input)) {
    auto scene = Scene::open(opt, job.input);
    if (!scene) return report_failure(kStatusInput, job.input + ": " + scene.error().message());
    depth = scene->depth(0, picture.width, picture.height, threads);
  } else {
    depth = read_depth_picture(job.input, threads);
  }
  if (!depth) return report_failure(kStatusInput, job.input + ": " + depth.error().message());
  // A depth picture can have any size, and view synthesis gets one code per pixel of the picture,
  // in the same row order.
  const std::vector<std::uint16_t> codes = resampled(*depth, picture.width, picture.height);
  // What is saved is the resampled depth the views are made from, not the input's own size.
  if (!opt.depth_map.empty()) {
    render::DepthImage used;
    used.width = picture.width, used.height = picture.height;
    used.depth = base::make_huge_array<std::uint16_t>(codes.size());
    std::copy(codes.begin(), codes.end(), used.depth.get());
    if (const auto written = write_depth_png(opt.depth_map, used); !written)
      return report_failure(kStatusOutput, written.error().message());
  }
  stereo::ViewParams vp;
  vp.far_separation = params.far_separation;
  vp.near_separation = params.near_separation;
  vp.threads = threads;
  const bool stats = std::getenv("TESSARO_RDS_STATS") != nullptr;
  // `eye` runs from -1, the left view, to 1, the right one; values between them give the views the
  // wiggle passes through.
  const auto view = [&](double eye) {
    stereo::SynthesisedView v = stereo::synthesise_view(picture, codes, vp, eye);
    if (stats) std::fprintf(stderr, "tessaro-rds: view %+.2f: %lld holes filled\n", eye, v.holes);
    return v.image;
  };
  if (mode == StereoPair::kWiggle) {
    // Swinging from the left eye to the right and back, six frames a swing.
    static const double kEyes[] = {-1, -1.0 / 3, 1.0 / 3, 1, 1.0 / 3, -1.0 / 3};
    SinkShape shape;
    shape.width = picture.width, shape.height = picture.height;
    // Without a rate of its own the wiggle runs at 8 frames a second, so its six frames last 0.75
    // seconds.
    shape.rate = opt.animation.fps > 0 ? scene_rate(opt) : video::Rate{8, 1};
    shape.quality = opt.animation.quality;
    auto sink = open_frame_sink(job.output, shape);
    if (!sink) return report_failure(kStatusOutput, sink.error().message());
    const bool bgr = (*sink)->row_format() == stereo::RowFormat::kBgr;
    // The positions end at -1/3 and not at -1, so a player that loops the frames does not show the
    // left end twice running.
    for (int f = 0; f < 6; ++f) {
      stereo::RgbImage v = view(kEyes[f]);
      if (bgr)
        for (std::size_t i = 0; i + 2 < v.rgb.size(); i += 3) std::swap(v.rgb[i], v.rgb[i + 2]);
      if (auto w = (*sink)->write(f, v.rgb.data(), static_cast<long>(v.width) * 3); !w)
        return report_failure(kStatusOutput, w.error().message());
    }
    if (auto done = (*sink)->finish(); !done) return report_failure(kStatusOutput, done.error().message());
    return 0;
  }
  const stereo::RgbImage left = view(-1), right = view(1);
  switch (mode) {
    case StereoPair::kParallel:
      return write_rgb(job.output, job.kind, left, &right, threads);
    // For crossed eyes the right eye looks at the left half, so the right view is written first.
    case StereoPair::kCross:
      return write_rgb(job.output, job.kind, right, &left, threads);
    // The anaglyph comes here; the wiggle has already returned above. It is one picture of a
    // single view's width, hence no second image.
    default:
      return write_rgb(job.output, job.kind, stereo::dubois_anaglyph(left, right), nullptr, threads);
  }
}

}  // namespace rds
