#include "rds/free_run.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "rds/band_render.h"
#include "rds/depth_stream.h"
#include "rds/picture_input.h"
#include "rds/progress.h"
#include "stereo/free_generator.h"

namespace rds {

namespace {

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "tessaro-rds: %s\n", message.c_str());
  return status;
}

struct PatternChoice {
  stereo::PatternKind kind = stereo::PatternKind::kBlackWhite;
  std::string file;  // kPicture
};

PatternChoice pattern_of(const Options& opt) {
  static const struct {
    const char* name;
    stereo::PatternKind kind;
  } names[] = {{"bw", stereo::PatternKind::kBlackWhite}, {"4", stereo::PatternKind::k4Color},
               {"16", stereo::PatternKind::k16Color},    {"super", stereo::PatternKind::kSuperColor},
               {"grey", stereo::PatternKind::kGrey},     {"gray", stereo::PatternKind::kGrey},
               {"colour", stereo::PatternKind::kColour}, {"color", stereo::PatternKind::kColour}};
  const std::string& p = opt.picture.pattern;
  if (p.empty()) {
    static const stereo::PatternKind by_kind[] = {stereo::PatternKind::kBlackWhite,
                                                  stereo::PatternKind::k4Color, stereo::PatternKind::k16Color,
                                                  stereo::PatternKind::kSuperColor};
    return {by_kind[opt.kindoffset / 16], {}};
  }
  for (const auto& n : names)
    if (p == n.name) return {n.kind, {}};
  return {stereo::PatternKind::kPicture, p};
}

// The parameters shared by every job; the size and the pictures are set per job.
stereo::FreeParams base_params(const Options& opt) {
  const FreeOptions& o = opt.picture;
  stereo::FreeParams p;
  if (o.far_sep > 0) {
    p.far_separation = o.far_sep;
    p.near_separation = o.near_sep;
  } else {
    const stereo::Separations s = stereo::separations_from_geometry(o.dpi, o.eye_sep, o.depth);
    p.far_separation = s.far_px;
    p.near_separation = s.near_px;
  }
  p.linking = o.linking_left ? stereo::Linking::kLeft : stereo::Linking::kSymmetric;
  p.oversample = o.oversample;
  p.levels = o.levels;
  p.cross_eyed = o.cross_eyed;
  p.invert = opt.invert;
  p.guides = o.guides == FreeOptions::Guides::kTop      ? stereo::Guides::kTop
             : o.guides == FreeOptions::Guides::kBottom ? stereo::Guides::kBottom
                                                        : stereo::Guides::kNone;
  p.guide_size = o.guide_size;
  p.pattern = pattern_of(opt).kind;
  p.black_percent = opt.black_percent;
  p.seed = opt.seed;
  p.pattern_scale = o.pattern_scale;
  return p;
}

// Grey patterns without a texture give grey rows: written as one byte a
// pixel, a third of the bytes.
bool grey_output(const stereo::FreeParams& p) {
  return p.texture == nullptr &&
         (p.pattern == stereo::PatternKind::kBlackWhite || p.pattern == stereo::PatternKind::kGrey);
}

std::string display_name(const std::string& path) {
  return path == "-" ? "standard output" : path;
}

int make_one(const Options& opt, stereo::FreeParams params, const Job& job, int threads) {
  std::string error;
  // The stereogram's rows are rendered while the depth map is still being
  // read: each waits only for the depth rows it needs.
  DepthStream depth(job.input, threads);
  if (!depth.wait_shape() || depth.failed()) return fail(kStatusInput, job.input + ": " + depth.error());
  params.width = opt.picture.width ? opt.picture.width : depth.width();
  params.height = opt.picture.height ? opt.picture.height : depth.height();
  if (const std::string why = stereo::check_params(params); !why.empty())
    return fail(kStatusUsage, job.input + ": " + why);
  // The engine checks the depth map itself (its sides, for one); what it
  // refuses is bad input.
  std::optional<stereo::FreeGenerator> made;
  try {
    made.emplace(params, depth.rows());
  } catch (const std::invalid_argument& e) {
    return fail(kStatusInput, job.input + ": " + e.what());
  }
  const stereo::FreeGenerator& generator = *made;

  const int channels = grey_output(params) ? 1 : 3;
  auto writer = ImageWriter::open(job.output, job.kind, params.width, params.height, channels, error);
  if (!writer) return fail(kStatusOutput, error);
  // The rows come from the generator in the file's own byte order.
  const stereo::RowFormat format = channels == 1   ? stereo::RowFormat::kGrey
                                   : writer->bgr() ? stereo::RowFormat::kBgr
                                                   : stereo::RowFormat::kRgb;
  const int width = params.width;
  const long row_bytes = static_cast<long>(width) * channels;
  const auto render = [&](int y, std::uint8_t* out) {
    if (depth.wait_rows(generator.last_source_row(y))) {
      generator.render_row(y, out, format);
    } else {
      std::fill(out, out + row_bytes, std::uint8_t{0});  // never written: the work stops
    }
  };

  Progress progress(display_name(job.output));
  const auto emit = [&](int y, const std::uint8_t* rows, int count) {
    if (depth.failed()) return false;
    progress.update(y + count, params.height);
    return writer->write_rows(rows, count, row_bytes);
  };
  // The depth map's reader keeps two threads busy (inflating and
  // unfiltering); more renderers than the rest would only take turns
  // with them.
  const int renderers = threads > 1 ? std::max(1, threads - 2) : 1;
  const bool written = render_in_bands(row_bytes, params.height, renderers, render, emit);
  // Damage late in the depth map is found only as it streams in; the
  // output file is then not replaced.
  if (!depth.finish()) return fail(kStatusInput, job.input + ": " + depth.error());
  if (!written || !writer->finish(error)) {
    if (error.empty())
      error = display_name(job.output) + ": writing failed (disk full?); nothing was replaced";
    return fail(kStatusOutput, error);
  }
  return 0;
}

}  // namespace

int thread_count(const Options& opt) {
  if (opt.jobs > 0) return opt.jobs;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int run_free(const Options& opt, const std::vector<Job>& jobs) {
  std::string error;
  stereo::FreeParams params = base_params(opt);
  // Pattern and texture pictures are part of the command line: a file
  // that cannot be read is a bad command line, found before any output.
  stereo::RgbImage pattern, texture;
  const PatternChoice choice = pattern_of(opt);
  if (choice.kind == stereo::PatternKind::kPicture) {
    if (!read_rgb_image(choice.file, pattern, error))
      return fail(kStatusUsage, "--pattern=" + choice.file + ": " + error);
    params.pattern_image = &pattern;
  }
  if (!opt.picture.texture.empty()) {
    if (!read_rgb_image(opt.picture.texture, texture, error))
      return fail(kStatusUsage, "--texture=" + opt.picture.texture + ": " + error);
    params.texture = &texture;
  }
  const int threads = thread_count(opt);
  int status = 0;
  for (const Job& job : jobs) {
    int s;
    try {
      s = make_one(opt, params, job, threads);
    } catch (const std::bad_alloc&) {
      s = fail(kStatusInput, job.input + ": not enough memory for this picture");
    }
    if (s != 0 && status == 0) status = s;
    if (s == kStatusUsage) break;
  }
  return status;
}

static int reveal(const Options& opt) {
  std::string error;
  stereo::RgbImage picture;
  if (!read_rgb_image(opt.input, picture, error, thread_count(opt)))
    return fail(kStatusInput, opt.input + ": " + error);
  stereo::RevealParams rp;
  const FreeOptions& o = opt.picture;
  if (o.far_sep > 0) {
    rp.min_separation = o.near_sep;
    rp.max_separation = o.far_sep;
  } else if (o.geometry_given) {
    const stereo::Separations s = stereo::separations_from_geometry(o.dpi, o.eye_sep, o.depth);
    rp.min_separation = s.near_px;
    rp.max_separation = s.far_px;
  }
  rp.cross_eyed = o.cross_eyed;
  rp.threads = thread_count(opt);
  // A grey PNG unless --format or the name asks for Targa.
  const std::string& out = opt.output;
  const bool tga_name = out.size() >= 4 && (out.compare(out.size() - 4, 4, ".tga") == 0 ||
                                            out.compare(out.size() - 4, 4, ".TGA") == 0);
  const bool targa = opt.format == Format::kTarga || (opt.format == Format::kAuto && tga_name);
  const ImageWriter::Kind kind = targa ? ImageWriter::Kind::kTarga : ImageWriter::Kind::kPng;
  std::unique_ptr<ImageWriter> writer;
  if (opt.reveal == Reveal::kAnaglyph) {
    const stereo::RgbImage a = stereo::reveal_anaglyph(picture, rp);
    writer = ImageWriter::open(opt.output, kind, a.width, a.height, 3, error);
    if (!writer) return fail(kStatusOutput, error);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(a.width) * 3);
    for (int y = 0; y < a.height; ++y) {
      const std::uint8_t* src = a.rgb.data() + static_cast<std::size_t>(y) * a.width * 3;
      for (int x = 0; x < a.width; ++x)
        for (int c = 0; c < 3; ++c) row[3 * x + c] = src[3 * x + (writer->bgr() ? 2 - c : c)];
      writer->write_rows(row.data(), 1, static_cast<long>(row.size()));
    }
  } else {
    const stereo::DepthField d = stereo::reveal_depth(picture, rp);
    writer = ImageWriter::open(opt.output, kind, d.width, d.height, 1, error);
    if (!writer) return fail(kStatusOutput, error);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(d.width));
    for (int y = 0; y < d.height; ++y) {
      const float* src = d.depth.data() + static_cast<std::size_t>(y) * d.width;
      for (int x = 0; x < d.width; ++x)
        row[x] = static_cast<std::uint8_t>(std::clamp(src[x], 0.0f, 1.0f) * 255.0f + 0.5f);
      writer->write_rows(row.data(), 1, static_cast<long>(row.size()));
    }
  }
  if (!writer->finish(error)) return fail(kStatusOutput, error);
  return 0;
}

int run_reveal(const Options& opt) {
  try {
    return reveal(opt);
  } catch (const std::bad_alloc&) {
    return fail(kStatusInput, opt.input + ": not enough memory for this picture");
  }
}

}  // namespace rds
