// tessaro-rds: Tessaro's stereograms from depth-map files, without the
// interactive program. Everything that decides a pixel or a byte (the
// generator, the strip, the colours, the Targa code) is the program's own.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/huge_pages.h"
#include "base/safe_write.h"
#include "formats/depth_map_file.h"
#include "formats/picture_reader.h"
#include "geometry/geometry.h"
#include "rds/animation.h"
#include "rds/depth_input.h"
#include "rds/dynamic_twin.h"
#include "rds/free_run.h"
#include "rds/options.h"
#include "rds/output_clash.h"
#include "rds/output_plan.h"
#include "rds/png_io.h"
#include "rds/reveal_animation.h"
#include "rds/reveal_run.h"
#include "rds/row_band.h"
#include "rds/scene_input.h"
#include "stereo/generator.h"
#include "stereo/levels.h"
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

// Writes to a file through a temporary (an existing file survives any
// failure), or to standard output for "-".
base::Result<> write_output(const std::string& name, const std::uint8_t* bytes, std::size_t size) {
  if (name == "-") {
    // Straight to the descriptor: no stdio buffer to allocate and copy through.
    while (size > 0) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return base::Error("writing to standard output failed");
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
    return {};
  }
  return base::safe_write_file(name, bytes, size);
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
// `map_size` gets the map's size when its read knew it.
int make_classic(const rds::Options& opt, const std::string& input, const std::string& output, bool png,
                 rds::DepthMapSize& map_size) {
  auto& picture = *reinterpret_cast<tessaro::RdsPicture*>(work.block + 64);
  const bool grey = opt.kindoffset == 0;
  std::uint8_t* const targa = grey ? work.block + 64 - formats::kTgaHeaderSize : work.colour_file;
  const long size = tessaro::stereogram_file_size(opt.kindoffset);
  // The picture's pages made present at once: one call instead of a fault
  // for each of its 75 pages as the levels are written.
  base::make_present_backwards(work.block, sizeof work.block);
  if (!grey) base::make_present_backwards(work.colour_file, sizeof work.colour_file);

  // The depth map as the drawing area of the screen holds it, but as
  // levels rather than their palette indices; the frame painted next
  // covers everything around it.
  const rds::AreaCells area{reinterpret_cast<std::int8_t*>(&picture[geometry::kAreaTop][geometry::kAreaLeft]),
                            geometry::kScreenWidth};
  const auto read = rds::read_depth_map(input, opt.background, area);
  if (!read) return fail(kStatusInput, input + ": " + read.error().message());
  map_size = *read;

  if (!opt.depth_map.empty()) {
    std::vector<std::uint8_t> depth(formats::kDepthMapFileSize);
    formats::encode_depth_map(area_levels(picture).data(), depth.data());
    if (const auto written = write_output(opt.depth_map, depth.data(), depth.size()); !written)
      return fail(kStatusOutput, written.error().message());
  }

  tessaro::StereogramSettings settings{opt.kindoffset, opt.invert ? 1 : 0, opt.black_percent, opt.background};
  settings.levels = true;
  std::uint32_t random = opt.seed;
  (void)tessaro::compute_stereogram(picture, settings, random);

  // The export's colours: the start palette scaled to 8 bits.
  std::int16_t palette[16][3];
  std::memcpy(palette, tessaro::start_rgbpal, sizeof palette);
  tessaro::scale_palette(palette);
  tessaro::encode_stereogram(&picture[0][0], palette, opt.kindoffset, targa);

  if (png) {
    std::vector<std::uint8_t> bytes;
    if (!rds::targa_to_png(std::vector<std::uint8_t>(targa, targa + size), opt.kindoffset == 0, bytes))
      return fail(kStatusOutput, "PNG encoding failed");
    if (const auto written = write_output(output, bytes.data(), bytes.size()); !written)
      return fail(kStatusOutput, written.error().message());
  } else if (const auto written = write_output(output, targa, static_cast<std::size_t>(size)); !written) {
    return fail(kStatusOutput, written.error().message());
  }
  return 0;
}

// Takes a picture's size from its header and stops there.
class ShapeProbe : public formats::PictureSink {
 public:
  base::Result<> begin(const formats::PictureShape& shape) override {
    shape_ = shape;
    return base::Error("enough");
  }
  void row(int, const std::uint16_t*) override {}
  const formats::PictureShape& shape() const { return shape_; }

 private:
  formats::PictureShape shape_;
};

// The classic stereogram shows the top-left of a larger depth map: says
// so, and how to use the whole picture. Standard input cannot be read
// twice, so it gets no note. `known` is the size the read found, if it
// said; otherwise the file's header is read again.
void note_if_cropped(const std::string& input, const rds::DepthMapSize& known) {
  if (input == "-") return;
  long width = known.width, height = known.height;
  if (width == 0) {
    ShapeProbe probe;
    (void)formats::read_picture(input, probe);
    width = probe.shape().width;
    height = probe.shape().height;
  }
  if (width <= geometry::kAreaWidth && height <= geometry::kAreaHeight) return;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::fprintf(stderr,
               "tessaro-rds: %s is %s: the classic stereogram shows only its top-left %dx%d pixels; "
               "--size=%s (or any free-size option) uses the whole picture\n",
               input.c_str(), size.c_str(), geometry::kAreaWidth, geometry::kAreaHeight, size.c_str());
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
  // Models and depth passes make their own frames (a turn), as do pairs.
  const bool input_is_scene = !opt.input.empty() && rds::is_scene(opt.input);
  const bool scene = input_is_scene || (!opt.input.empty() && opt.scene.stereo != rds::StereoPair::kNone);
  const bool animation = opt.reveal == rds::Reveal::kNone && !scene && rds::is_animation_run(opt);
  if (animation && !opt.depth_map.empty())
    return fail(kStatusUsage, "--depth-map writes the depth map of one stereogram, not of an animation");
  std::vector<rds::Job> jobs;
  if (animation) {
    if (!opt.output.empty()) jobs.push_back({opt.input, opt.output, rds::ImageWriter::Kind::kTarga, {}});
  } else if (opt.reveal == rds::Reveal::kNone) {
    auto planned = rds::plan_jobs(opt);
    if (!planned) return fail(kStatusUsage, planned.error().message());
    jobs = std::move(*planned);
  } else if (rds::is_reveal_animation(opt)) {
    if (opt.format != rds::Format::kAuto)
      return fail(kStatusUsage,
                  "--format has no meaning with frames in: OUTPUT's extension says what is written");
  } else if (const auto kind = rds::picture_output_kind(opt.output, opt.format, rds::ImageWriter::Kind::kPng);
             !kind) {
    return fail(kStatusUsage, kind.error().message());
  }
  if (const auto apart = check_no_input_overwritten(opt, jobs); !apart)
    return fail(kStatusUsage, apart.error().message());
  // Runs that may load libraries go to the dynamic twin of a static
  // program: all but classic stereograms (models among the jobs are
  // made by the free generator; their first bytes are read once).
  const bool free_run = opt.reveal != rds::Reveal::kNone || animation || opt.free;
  std::vector<bool> scene_job;
  if (!free_run)
    for (const rds::Job& job : jobs)
      scene_job.push_back(job.input == opt.input ? input_is_scene : rds::is_scene(job.input));
  const bool classic = !free_run && std::find(scene_job.begin(), scene_job.end(), true) == scene_job.end();
  if (!classic) rds::hand_over_to_dynamic_twin(argv);
  if (!animation && !opt.out_dir.empty()) {
    if (const auto made = rds::make_output_directory(opt.out_dir); !made)
      return fail(kStatusOutput, made.error().message());
  }
  // Asked for one band of the rows (the page's maker shares a stereogram
  // out): a run that cannot be cut is made whole by the first band's run.
  if (const rds::RowBand band = rds::asked_band(); !band.whole()) {
    if (opt.reveal == rds::Reveal::kNone && !animation && rds::can_cut(opt, jobs)) {
      jobs.front().band = band;
      rds::band_taken();
    } else if (band.index > 0) {
      return 0;
    }
  }
  if (opt.reveal != rds::Reveal::kNone && rds::is_reveal_animation(opt))
    return rds::run_reveal_animation(opt);
  if (animation) return rds::run_animation(opt);
  if (opt.animation.given && !scene)
    return fail(
        kStatusUsage,
        "--fps, --frames, --fresh-dots and --quality are for animations (a video or numbered frames)");
  if (opt.reveal != rds::Reveal::kNone) return rds::run_reveal(opt);
  if (opt.free) return rds::run_free(opt, jobs);
  int status = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const rds::Job& job = jobs[i];
    // Models have no classic form: the free generator makes them.
    rds::DepthMapSize size;
    const int s = scene_job[i] ? rds::run_free(opt, {job})
                               : make_classic(opt, job.input, job.output,
                                              job.kind == rds::ImageWriter::Kind::kPng, size);
    if (s == 0 && !rds::is_scene_name(job.input)) note_if_cropped(job.input, size);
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
