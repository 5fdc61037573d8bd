#include "rds/scene_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "rds/band_render.h"
#include "rds/scene_input.h"
#include "rds/stereogram_job.h"

namespace rds {

bool frame_name(const std::string& pattern, int n, std::string& out) {
  out.clear();
  bool found = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int width = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100)
      width = width * 10 + (pattern[j++] - '0');
    if (found || j >= pattern.size() || pattern[j] != 'd' || width > 9) return false;
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width)
      digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
    found = true;
    i = j;
  }
  return found;
}

bool write_depth_png(const std::string& path, const render::DepthImage& depth, std::string& error) {
  auto w = ImageWriter::open_grey16(path, depth.width, depth.height, error);
  if (!w) return false;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(depth.width) * 2);
  for (int y = 0; y < depth.height; ++y) {
    const std::uint16_t* d = depth.row(y);
    for (int x = 0; x < depth.width; ++x) {
      row[2 * x] = static_cast<std::uint8_t>(d[x] >> 8);
      row[2 * x + 1] = static_cast<std::uint8_t>(d[x]);
    }
    if (!w->write_rows(row.data(), 1, static_cast<long>(row.size()))) break;
  }
  return w->finish(error);
}

int stereogram_of_depth(const stereo::FreeParams& base, const render::DepthImage& depth,
                        const std::string& output, ImageWriter::Kind kind, int threads) {
  stereo::FreeParams params = base;
  // A model is rendered at the output size; float depth is resampled to it.
  if (params.width == 0) params.width = depth.width;
  if (params.height == 0) params.height = depth.height;
  if (const std::string why = stereo::check_params(params); !why.empty())
    return report_failure(kStatusUsage, why);
  stereo::DepthRows rows;
  rows.width = depth.width, rows.height = depth.height;
  for (int y = 0; y < depth.height; ++y) rows.rows.push_back(depth.row(y));
  std::optional<stereo::FreeGenerator> generator;
  try {
    generator.emplace(params, std::move(rows));
  } catch (const std::invalid_argument& e) {
    return report_failure(kStatusInput, e.what());
  }
  const int channels = grey_output(params) ? 1 : 3;
  std::string error;
  auto writer = ImageWriter::open(output, kind, params.width, params.height, channels, error);
  if (!writer) return report_failure(kStatusOutput, error);
  const stereo::RowFormat format = channels == 1   ? stereo::RowFormat::kGrey
                                   : writer->bgr() ? stereo::RowFormat::kBgr
                                                   : stereo::RowFormat::kRgb;
  const long row_bytes = static_cast<long>(params.width) * channels;
  const bool written = render_in_bands(
      row_bytes, params.height, std::max(1, threads - 1),
      [&](int y, std::uint8_t* out) { generator->render_row(y, out, format); },
      [&](int, const std::uint8_t* r, int count) { return writer->write_rows(r, count, row_bytes); });
  if (!written || !writer->finish(error)) {
    if (error.empty()) error = output + ": writing failed (disk full?); nothing was replaced";
    return report_failure(kStatusOutput, error);
  }
  return 0;
}

int make_scene_stereograms(const Options& opt, const stereo::FreeParams& params, const Job& job,
                           int threads) {
  const int frames = std::max(1, opt.scene.turntable);
  std::string name;
  if (opt.scene.turntable > 0) {
    if (!frame_name(job.output, 0, name))
      return report_failure(kStatusUsage,
                            "--turntable writes frames: OUTPUT needs one number pattern such as "
                            "out%03d.png, not '" +
                                job.output + "'");
    if (!opt.depth_map.empty() && !frame_name(opt.depth_map, 0, name))
      return report_failure(kStatusUsage, "with --turntable, --depth-map needs a number pattern too");
  }
  auto scene = Scene::open(opt, job.input);
  if (!scene) return report_failure(kStatusInput, job.input + ": " + scene.error().message());
  const bool timing = std::getenv("TESSARO_RDS_TIMES") != nullptr;
  for (int f = 0; f < frames; ++f) {
    render::RenderStats stats;
    const auto start = std::chrono::steady_clock::now();
    auto depth = scene->depth(f, params.width, params.height, threads, &stats);
    if (!depth) return report_failure(kStatusInput, job.input + ": " + depth.error().message());
    const double rendered = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string error;
    if (!opt.depth_map.empty()) {
      std::string depth_name = opt.depth_map;
      if (opt.scene.turntable > 0) frame_name(opt.depth_map, f, depth_name);
      if (!write_depth_png(depth_name, *depth, error)) return report_failure(kStatusOutput, error);
    }
    std::string out = job.output;
    if (opt.scene.turntable > 0) frame_name(job.output, f, out);
    const auto made = std::chrono::steady_clock::now();
    if (const int s = stereogram_of_depth(params, *depth, out, job.kind, threads); s != 0) return s;
    if (timing)
      std::fprintf(stderr,
                   "tessaro-rds: %s: load %.1f ms, render %.1f ms (bounds %.1f), stereogram %.1f ms\n",
                   job.input.c_str(), scene->load_seconds * 1e3, rendered * 1e3, stats.bounds_seconds * 1e3,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count() * 1e3);
  }
  return 0;
}

}  // namespace rds
