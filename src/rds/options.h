// Command line of tessaro-rds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "formats/picture_limits.h"
#include "stereo/free_generator.h"

namespace rds {

// The largest pictures taken. Output rows are streamed, so only a row's
// width costs memory there; a depth map or pattern picture is held whole,
// so its pixel count is bounded.
inline constexpr int kMaxOutputSide = formats::kMaxFreeSide;
inline constexpr long long kMaxInputPixels = formats::kMaxPicturePixels;  // 67,108,864

enum class Format { kAuto, kTarga, kPng };
enum class Reveal { kNone, kDepth, kAnaglyph };

// The options of the free-size generator; giving any of them selects it.
struct FreeOptions {
  int width = 0, height = 0;  // 0: the depth map's size
  // How the depth map fills the size: whole in its proportions, cropped, or stretched.
  enum class Fit { kContain, kCover, kStretch } fit = Fit::kContain;
  double dpi = 96;         // a common desktop screen
  double eye_sep = 2.5;    // inches (6.35 cm), an adult's eyes
  double depth = 1.0 / 3;  // the nearest plane a third of the way out
  bool geometry_given = false;
  double far_sep = 0, near_sep = 0;  // both 0: from the geometry
  int levels = 0;                    // 0: smooth depth
  bool linking_left = false;
  std::string pattern;  // bw, 4, 16, super, grey, colour, or a file; empty: --kind
  double pattern_scale = 0;
  std::string texture;
  int oversample = 1;
  bool cross_eyed = false;
  enum class Guides { kNone, kTop, kBottom } guides = Guides::kNone;
  int guide_size = 0;
};

// Models, float depth and stereo pairs.
enum class StereoPair { kNone, kParallel, kCross, kAnaglyph, kWiggle };
struct SceneOptions {
  double azimuth = 0, elevation = 0, roll = 0;  // --view, degrees
  double fov = 0;                               // 0: orthographic
  char up = 0;                                  // 'x', 'y' or 'z'; 0: the format's own
  double margin = 0.05;
  int turntable = 0;  // frames of a full turn; 0: one picture
  bool range_given = false;
  double near = 0, far = 0;  // --depth-range
  StereoPair stereo = StereoPair::kNone;
  std::string image;  // the picture the pair is made of
};
// The options of animations (a video or numbered frames in or out).
struct AnimationOptions {
  double fps = 0;                  // 0: the input video's rate, 25 for frame files
  long long first = 0, last = -1;  // --frames=A-B; last -1: to the end
  bool fresh_dots = false;         // new dots every frame
  int quality = -1;                // CRF of the lossy formats; -1: the default that keeps the 3D
  bool given = false;              // one of them was given
};
inline constexpr int kMaxQuality = 63;

struct Options {
  int kindoffset = 0;  // 0 Black/White, 16 4 Color, 32 16 Color, 48 Super Color
  bool invert = false;
  int black_percent = 50;
  int background = 7;
  std::uint32_t seed = 1;
  std::string depth_map;  // also write the depth map here when not empty
  std::string input;      // the first input
  std::string output;     // "-" is standard output; empty with an output directory
  std::vector<std::string> inputs;
  std::string out_dir;  // -o DIR: one output per input in DIR
  Format format = Format::kAuto;
  int jobs = 0;  // 0: one per core
  Reveal reveal = Reveal::kNone;
  bool free = false;        // a free-generator option was given
  std::string free_option;  // the first of them, as given ("--size"), for messages
  FreeOptions picture;
  SceneOptions scene;
  AnimationOptions animation;
};

// What the command line asks for.
enum class Action { kRun, kHelp, kVersion };

// Fills `opt` from argv; the error says what was wrong, naming the option.
base::Result<Action> parse_options(int argc, const char* const* argv, Options& opt);

// The text of --help, made from the option table.
std::string usage();

}  // namespace rds
