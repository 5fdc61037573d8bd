/*
 * Turns a single stereogram into a depth picture or an anaglyph, and supplies the hint and row
 * conversions that the animation run shares. Control passes from run_reveal to reveal, which reads
 * the picture, opens the writer, plans the separations and then decodes. Separations flow row by
 * row into a depth converter, whose callback makes bytes and hands them to the writer. The writer
 * is finished only after the decode has proved clear enough, so a rejected picture returns before
 * that step.
 */
#include "rds/reveal_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "rds/free_run.h"
#include "rds/image_writer.h"
#include "rds/picture_input.h"
#include "stereo/reveal.h"

namespace rds {

stereo::RevealParams reveal_params(const Options& opt) {
  stereo::RevealParams rp;
  const FreeOptions& o = opt.picture;
  // Separations given outright win over a geometry. The nearest depth has the smallest separation,
  // hence near goes to the minimum and far to the maximum.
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
  return rp;
}

void depth_row_bytes(const Options& opt, const float* depth, int width, bool bgr, std::uint8_t* out) {
  if (opt.reveal != Reveal::kAnaglyph) {
    // Clamping keeps the cast within a byte, and the added half rounds to nearest: depth 0.5 gives
    // 127.5 + 0.5 = 128.
    for (int x = 0; x < width; ++x)
      out[x] = static_cast<std::uint8_t>(std::clamp(depth[x], 0.0f, 1.0f) * 255.0f + 0.5f);
    return;
  }
  stereo::anaglyph_row(depth, width, out);
  if (bgr)
    for (int x = 0; x < width; ++x) std::swap(out[3 * x], out[3 * x + 2]);
}

namespace {

// A grey PNG unless --format or the name asks for Targa.
ImageWriter::Kind output_kind(const Options& opt) {
  const std::string& out = opt.output;
  // The length test comes first because size() - 4 would wrap round for a shorter name.
  const bool tga_name = out.size() >= 4 && (out.compare(out.size() - 4, 4, ".tga") == 0 ||
                                            out.compare(out.size() - 4, 4, ".TGA") == 0);
  // An explicit format beats the name: the suffix counts only under kAuto.
  const bool targa = opt.format == Format::kTarga || (opt.format == Format::kAuto && tga_name);
  return targa ? ImageWriter::Kind::kTarga : ImageWriter::Kind::kPng;
}

int reveal(const Options& opt) {
  stereo::RgbImage picture;
  if (const auto read = read_rgb_image(opt.input, picture, thread_count(opt)); !read)
    return report_failure(kStatusInput, opt.input + ": " + read.error().message());
  const bool anaglyph = opt.reveal == Reveal::kAnaglyph;
  const int w = picture.width;
  // The output is opened first, so that a place it cannot go is told
  // before the work; a failed decode throws the temporary file away.
  // Decoding takes most of the time and every core: a few threads deflate
  // beside it.
  const int deflating = std::max(1, thread_count(opt) / 4);
  auto opened =
      ImageWriter::open(opt.output, output_kind(opt), w, picture.height, anaglyph ? 3 : 1, deflating);
  if (!opened) return report_failure(kStatusOutput, opened.error().message());
  ImageWriter* writer = opened->get();
  auto plan = stereo::plan_reveal(picture, reveal_params(opt));
  if (!plan) return report_failure(kStatusInput, opt.input + ": " + plan.error().message());
  plan->give_up = true;

  // Rows go out as they are decoded: only a few bands are held at a time.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * (anaglyph ? 3 : 1));
  const bool bgr = writer->bgr();
  // One row buffer serves the whole picture. The row index is ignored, so rows must arrive from
  // top to bottom.
  stereo::RevealDepthRows depth(*plan, w, [&](int, const float* z) {
    depth_row_bytes(opt, z, w, bgr, out.data());
    writer->write_rows(out.data(), 1, static_cast<long>(out.size()));
  });
  const stereo::RevealStats stats =
      stereo::reveal_rows(picture, *plan, [&](int, const float* s) { depth.push(s); });
  depth.finish();

  const long percent = std::lround(100 * stats.confidence());
  // The unrounded confidence is compared, so the rounded percentage in the message may look equal
  // to the limit.
  if (stats.gave_up || stats.confidence() < stereo::kLeastRevealConfidence)
    return report_failure(kStatusInput, opt.input + ": no stereogram found: only " + std::to_string(percent) +
                                            " % of the picture matches clearly");
  if (const auto finished = writer->finish(); !finished)
    return report_failure(kStatusOutput, finished.error().message());
  std::fprintf(stderr,
               "tessaro-rds: %s: %ld %% of the picture decoded clearly (separations %ld to %ld pixels)\n",
               opt.input.c_str(), percent, std::lround(plan->near), std::lround(plan->far));
  return 0;
}

}  // namespace

// Catches exhausted memory from any step, so it ends as an input failure with a message.
int run_reveal(const Options& opt) {
  try {
    return reveal(opt);
  } catch (const std::bad_alloc&) {
    return report_failure(kStatusInput, opt.input + ": not enough memory for this picture");
  }
}

}  // namespace rds
