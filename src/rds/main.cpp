// tessaro-rds: Tessaro's stereograms from depth-map files, without the
// interactive program. Everything that decides a pixel or a byte (the
// generator, the strip, the colours, the Targa code) is the program's own.
#include <malloc.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/safe_write.h"
#include "formats/depth_map_file.h"
#include "geometry/geometry.h"
#include "rds/animation.h"
#include "rds/depth_input.h"
#include "rds/free_run.h"
#include "rds/options.h"
#include "rds/output_clash.h"
#include "rds/png_io.h"
#include "rds/reveal_run.h"
#include "rds/scene_input.h"
#include "stereo/generator.h"
#include "stereo/levels.h"
#include "stereo/random.h"
#include "stereo/stereogram_file.h"
#include "version.h"

namespace {

using rds::kStatusInput;
using rds::kStatusOutput;
using rds::kStatusUsage;

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "tessaro-rds: %s\n", message.c_str());
  return status;
}

bool ends_with_png(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

// Writes to a file through a temporary (an existing file survives any
// failure), or to standard output for "-".
bool write_output(const std::string& name, const std::uint8_t* bytes, std::size_t size, std::string& error) {
  if (name == "-") {
    // Straight to the descriptor: no stdio buffer to allocate and copy through.
    while (size > 0) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = "writing to standard output failed";
        return false;
      }
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  base::SafeOpenProblem problem{};
  int error_number = 0;
  switch (base::safe_write_file(name.c_str(), bytes, size, &problem, &error_number)) {
    case base::kSaveOk:
      return true;
    case base::kSaveCannotOpen:
      error = name + ": cannot write there: " + base::safe_open_problem_text(problem, error_number);
      return false;
    default:
      error = name + ": writing failed (disk full or file too large?); nothing was replaced";
      return false;
  }
}

// The memory of a classic run. At this size, first touches of fresh pages
// cost as much as the work, so a black and white run lives in one picture's
// worth: the depth map is read from the page cache straight into the
// drawing area as levels, and the grey file is encoded over the
// picture in place (one byte per pixel, the header just in front of it).
// Colour files take three bytes a pixel and get a buffer of their own.
struct ClassicWork {
  std::uint8_t block[64 + sizeof(tessaro::RdsPicture)];  // the picture from byte 64
  std::uint8_t colour_file[formats::kColorStereogramFileSize];
};
ClassicWork work;

// The depth map as the drawing area holds it, for --depth-map.
std::vector<std::int8_t> area_levels(const tessaro::RdsPicture& picture) {
  std::vector<std::int8_t> levels(sizeof(rds::AreaLevels));
  for (int y = 0; y < geometry::kAreaHeight; ++y)
    std::memcpy(levels.data() + static_cast<std::ptrdiff_t>(y) * geometry::kAreaWidth,
                &picture[geometry::kAreaTop + y][geometry::kAreaLeft], geometry::kAreaWidth);
  return levels;
}

// The classic stereogram of one depth map, made as OKAY makes it.
int make_classic(const rds::Options& opt, const std::string& input, const std::string& output, bool png) {
  std::string error;
  auto& picture = *reinterpret_cast<tessaro::RdsPicture*>(work.block + 64);
  const bool grey = opt.kindoffset == 0;
  std::uint8_t* const targa = grey ? work.block + 64 - formats::kTgaHeaderSize : work.colour_file;
  const long size = tessaro::stereogram_file_size(opt.kindoffset);

  // The depth map as the drawing area of the screen holds it, but as
  // levels rather than their palette indices; the frame painted next
  // covers everything around it.
  const rds::AreaCells area{reinterpret_cast<std::int8_t*>(&picture[geometry::kAreaTop][geometry::kAreaLeft]),
                            geometry::kScreenWidth};
  if (!rds::read_depth_map(input, opt.background, area, error))
    return fail(kStatusInput, input + ": " + error);

  if (!opt.depth_map.empty()) {
    std::vector<std::uint8_t> depth(formats::kDepthMapFileSize);
    formats::encode_depth_map(area_levels(picture).data(), depth.data());
    if (!write_output(opt.depth_map, depth.data(), depth.size(), error)) return fail(kStatusOutput, error);
  }

  tessaro::rds_state = opt.seed;
  tessaro::compute_stereogram_of_levels(picture, opt.kindoffset, opt.invert ? 1 : 0, opt.black_percent,
                                        opt.background);

  // The export's colours: the start palette scaled to 8 bits.
  std::int16_t palette[16][3];
  std::memcpy(palette, tessaro::start_rgbpal, sizeof palette);
  tessaro::scale_palette(palette);
  tessaro::encode_stereogram(&picture[0][0], palette, opt.kindoffset, targa);

  if (png) {
    std::vector<std::uint8_t> bytes;
    if (!rds::targa_to_png(std::vector<std::uint8_t>(targa, targa + size), opt.kindoffset == 0, bytes))
      return fail(kStatusOutput, "PNG encoding failed");
    if (!write_output(output, bytes.data(), bytes.size(), error)) return fail(kStatusOutput, error);
  } else if (!write_output(output, targa, static_cast<std::size_t>(size), error)) {
    return fail(kStatusOutput, error);
  }
  return 0;
}

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The stereograms to make: one, or one per input in the output directory.
bool plan_jobs(const rds::Options& opt, std::vector<rds::Job>& jobs, std::string& error) {
  using Kind = rds::ImageWriter::Kind;
  const auto kind_for = [&](const std::string& name) {
    if (opt.format != rds::Format::kAuto) return opt.format == rds::Format::kPng ? Kind::kPng : Kind::kTarga;
    return ends_with_png(name) ? Kind::kPng : Kind::kTarga;
  };
  if (opt.out_dir.empty()) {
    jobs.push_back({opt.input, opt.output, kind_for(opt.output)});
    return true;
  }
  std::set<std::string> seen;
  for (const std::string& in : opt.inputs) {
    const Kind kind = kind_for(in);
    std::string out = opt.out_dir;
    if (out.back() != '/') out += '/';
    out += base_name(in) + (kind == Kind::kPng ? ".png" : ".tga");
    if (!seen.insert(out).second) {
      error = "two inputs would both be written to " + out;
      return false;
    }
    jobs.push_back({in, out, kind});
  }
  return true;
}

// Refuses a run whose outputs include one of its inputs.
base::Result<> check_no_input_overwritten(const rds::Options& opt, const std::vector<rds::Job>& jobs) {
  std::vector<rds::ReadFile> read;
  std::vector<std::string> written;
  if (opt.reveal != rds::Reveal::kNone) {
    read.push_back({opt.input, "the stereogram"});
    written.push_back(opt.output);
  } else {
    for (const rds::Job& job : jobs) {
      read.push_back({job.input, "the input"});
      written.push_back(job.output);
    }
  }
  if (const std::string pattern = rds::pattern_file(opt); !pattern.empty())
    read.push_back({pattern, "the --pattern picture"});
  if (!opt.picture.texture.empty()) read.push_back({opt.picture.texture, "the --texture picture"});
  if (!opt.depth_map.empty()) written.push_back(opt.depth_map);
  return rds::check_outputs_apart(read, written);
}

int run(int argc, char** argv) {
  // A run is short: memory handed back to the system while it runs only
  // costs time (fresh page faults, TLB flushes on every core the threads
  // ran on). Big blocks are mapped and unmapped whole, the heap is never
  // trimmed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  base::safe_remove_temporary_on_signals();
  rds::Options opt;
  const auto action = rds::parse_options(argc, argv, opt);
  if (!action) {
    std::fprintf(stderr, "tessaro-rds: %s\nTry 'tessaro-rds --help'.\n", action.error().message().c_str());
    return kStatusUsage;
  }
  if (*action == rds::Action::kHelp) {
    std::fputs(rds::usage().c_str(), stdout);
    return 0;
  }
  if (*action == rds::Action::kVersion) {
    std::puts("tessaro-rds " TESSARO_VERSION);
    return 0;
  }
  std::string error;
  // Models and depth passes make their own frames (a turn), as do pairs.
  const bool scene =
      !opt.input.empty() && (rds::is_scene(opt.input) || opt.scene.stereo != rds::StereoPair::kNone);
  const bool animation = opt.reveal == rds::Reveal::kNone && !scene && rds::is_animation_run(opt);
  std::vector<rds::Job> jobs;
  if (animation) {
    if (!opt.output.empty()) jobs.push_back({opt.input, opt.output});
  } else if (opt.reveal == rds::Reveal::kNone && !plan_jobs(opt, jobs, error)) {
    return fail(kStatusUsage, error);
  }
  if (const auto apart = check_no_input_overwritten(opt, jobs); !apart)
    return fail(kStatusUsage, apart.error().message());
  if (opt.reveal != rds::Reveal::kNone) return rds::run_reveal(opt);
  if (animation) return rds::run_animation(opt);
  if (opt.animation.given && !scene)
    return fail(
        kStatusUsage,
        "--fps, --frames, --fresh-dots and --quality are for animations (a video or numbered frames)");
  if (opt.free) return rds::run_free(opt, jobs);
  int status = 0;
  for (const rds::Job& job : jobs) {
    // Models have no classic form: the free generator makes them.
    const int s = rds::is_scene(job.input)
                      ? rds::run_free(opt, {job})
                      : make_classic(opt, job.input, job.output, job.kind == rds::ImageWriter::Kind::kPng);
    if (s != 0 && status == 0) status = s;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return fail(kStatusInput, "not enough memory");
  } catch (const std::exception& e) {
    return fail(kStatusInput, e.what());
  }
}
