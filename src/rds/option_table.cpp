/*
 * Holds the option rows and turns them into parsing, limit checks and wording. The parser finds a
 * row with find_option, has read_option_value turn the text into an OptionValue, and passes that
 * to the row's store function, which writes it into Options. The store functions check nothing
 * themselves: they rely on read_option_value having accepted the text by the row's kind, limits
 * and choices. A name's place in a choices string is the index the store function gets, so the two
 * must change together. value_range and value_description word the same limits for help and
 * errors.
 */
#include "rds/option_table.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "stereo/free_generator.h"

namespace rds {

namespace {

using V = const OptionValue&;

// A separation in pixels may be as large as the largest side of a free-size output. It is a double
// because OptionRow keeps the limits of whole and real values alike as doubles.
constexpr double kMaxSeparation = stereo::kMaxFreeSide;

// clang-format off
const OptionRow kRows[] = {
    // The classic stereogram (and the free-size one, where it says so).
    {.name = "kind", .kind = ValueKind::kChoice, .choices = "bw|4|16|super", .modes = kClassicRun | kFreeRun,
     .store = [](Options& o, V v) { o.kindoffset = 16 * v.index; },
     .section = Section::kClassic, .help = "kind of stereogram (default bw)"},
    {.name = "invert", .modes = kClassicRun | kFreeRun,
     .store = [](Options& o, V) { o.invert = true; },
     .section = Section::kClassic, .help = "swap near and far"},
    {.name = "black-percent", .kind = ValueKind::kWhole, .lo = -32768, .hi = 32767, .modes = kClassicRun | kFreeRun,
     .store = [](Options& o, V v) { o.black_percent = static_cast<int>(v.whole); },
     .section = Section::kClassic, .meta = "N",
     .help = "share of black dots in bw, {range} (default 50);\n"
             "below 0 gives none, 100 and above only black"},
    {.name = "background", .kind = ValueKind::kWhole, .lo = 0, .hi = 15, .modes = kClassicRun,
     .store = [](Options& o, V v) { o.background = static_cast<int>(v.whole); },
     .section = Section::kClassic, .meta = "L",
     .help = "level {range} of the area the picture does not cover (default 7)"},
    {.name = "seed", .kind = ValueKind::kWhole, .lo = 0, .hi = 4294967295.0, .modes = kClassicRun | kFreeRun,
     .store = [](Options& o, V v) { o.seed = static_cast<std::uint32_t>(v.whole); },
     .section = Section::kClassic, .meta = "N",
     .help = "start state of the random dots, {range} (default 1)"},
    {.name = "depth-map", .kind = ValueKind::kText, .modes = kClassicRun | kFreeRun,
     .store = [](Options& o, V v) { o.depth_map = v.text; },
     .section = Section::kClassic, .meta = "FILE",
     .help = "also write the depth map as a 572x465 grey Targa file; with the\n"
             "free-size options the map as used (output size, fitted), 16-bit PNG"},

    // The free-size generator: any of these selects it.
    {.name = "size", .kind = ValueKind::kSize, .lo = 1, .hi = stereo::kMaxFreeSide, .modes = kFreeRun,
     .selects_free = true,
     .store = [](Options& o, V v) {
       // Both sides have passed the row's limits by now, so the casts from long long get a checked
       // number: 1920x1080 arrives as whole 1920 and second 1080.
       o.picture.width = static_cast<int>(v.whole);
       o.picture.height = static_cast<int>(v.second);
     },
     .section = Section::kFree, .meta = "WxH", .help = "output size (default the depth map's own size)"},
    {.name = "fit", .kind = ValueKind::kChoice, .choices = "contain|cover|stretch", .modes = kFreeRun,
     .selects_free = true,
     .store = [](Options& o, V v) {
       // The order here must be that of the choices string, since the index of the matched name
       // picks the entry: "cover" is index 1 and gives kCover. A choice added to the string needs
       // its entry at the same place, or the lookup runs past the array.
       static constexpr FreeOptions::Fit kinds[] = {FreeOptions::Fit::kContain, FreeOptions::Fit::kCover,
                                                    FreeOptions::Fit::kStretch};
       o.picture.fit = kinds[v.index];
     },
     .section = Section::kFree,
     .help = "how the depth map fills --size: whole in its own\n"
             "proportions with the far plane around it (default),\n"
             "filling it and cropped, or stretched"},
    {.name = "dpi", .kind = ValueKind::kReal, .lo = 0, .hi = 100000, .open_lo = true,
     .modes = kFreeRun | kRevealRun, .selects_free = true,
     .store = [](Options& o, V v) {
       o.picture.dpi = v.real[0];
       // --dpi, --eye-sep and --depth share this flag, so it tells that at least one of them was
       // given even when the value equals the default. --separation leaves it alone.
       o.picture.geometry_given = true;
     },
     .section = Section::kFree, .meta = "N", .help = "pixels per inch of the screen or paper (default 96)"},
    {.name = "eye-sep", .kind = ValueKind::kReal, .lo = 0, .hi = 100, .open_lo = true,
     .modes = kFreeRun | kRevealRun, .selects_free = true,
     .store = [](Options& o, V v) {
       // The row's lower end is open, so a stored eye distance is above 0; 100 itself is still
       // accepted.
       o.picture.eye_sep = v.real[0];
       o.picture.geometry_given = true;
     },
     .section = Section::kFree, .meta = "INCHES", .help = "distance between the eyes (default 2.5, 6.35 cm)"},
    {.name = "depth", .kind = ValueKind::kReal, .lo = 0, .hi = 1, .open_lo = true, .open_hi = true,
     .modes = kFreeRun | kRevealRun, .selects_free = true,
     .store = [](Options& o, V v) {
       // Both ends are open in the row, so the stored fraction lies strictly between 0 and 1.
       o.picture.depth = v.real[0];
       o.picture.geometry_given = true;
     },
     .section = Section::kFree, .meta = "FRACTION",
     .help = "how far the nearest plane comes out, as a fraction of\n"
             "the distance to the far plane, {range} (default 0.333)"},
    {.name = "separation", .kind = ValueKind::kFarNear, .lo = 0, .hi = kMaxSeparation,
     .modes = kFreeRun | kRevealRun, .selects_free = true,
     .store = [](Options& o, V v) {
       // The user writes the far value first. The kFarNear check has made sure that far is larger
       // than near and that both are above 0, as in 120,80.
       o.picture.far_sep = v.real[0];
       o.picture.near_sep = v.real[1];
     },
     .section = Section::kFree, .meta = "FAR,NEAR", .help = "the far and near separations in pixels instead"},
    {.name = "levels", .kind = ValueKind::kWhole, .lo = 2, .hi = stereo::kMaxLevels, .modes = kFreeRun,
     .selects_free = true,
     .store = [](Options& o, V v) { o.picture.levels = static_cast<int>(v.whole); },
     .section = Section::kFree, .meta = "N",
     .help = "quantise depth to N planes, {range} (16: the classic look)"},
    {.name = "linking", .kind = ValueKind::kChoice, .choices = "symmetric|left", .modes = kFreeRun,
     .selects_free = true,
     .store = [](Options& o, V v) { o.picture.linking_left = v.index == 1; },
     .section = Section::kFree,
     .help = "symmetric with hidden-surface removal (default),\n"
             "or the classic left-to-right copying"},
    {.name = "pattern", .kind = ValueKind::kText, .modes = kFreeRun, .selects_free = true,
     .store = [](Options& o, V v) { o.picture.pattern = v.text; },
     .section = Section::kFree, .meta = "KIND|FILE",
     .help = "random dots bw, 4, 16, super, grey or colour (default:\n"
             "--kind), or a PNG or Targa picture tiled as the pattern"},
    {.name = "pattern-scale", .kind = ValueKind::kReal, .lo = stereo::kMinPatternScale,
     .hi = stereo::kMaxPatternScale, .modes = kFreeRun, .selects_free = true,
     .store = [](Options& o, V v) { o.picture.pattern_scale = v.real[0]; },
     .section = Section::kFree, .meta = "X",
     .help = "scale of the pattern picture, {range} (default: fitted\n"
             "to the far separation)"},
    {.name = "texture", .kind = ValueKind::kText, .modes = kFreeRun, .selects_free = true,
     .store = [](Options& o, V v) { o.picture.texture = v.text; },
     .section = Section::kFree, .meta = "FILE",
     .help = "a picture mapped onto the surface; where it has the\n"
             "colour of its top-left pixel, the pattern shows"},
    {.name = "oversample", .kind = ValueKind::kWhole, .lo = 1, .hi = stereo::kMaxOversample, .modes = kFreeRun,
     .selects_free = true,
     .store = [](Options& o, V v) { o.picture.oversample = static_cast<int>(v.whole); },
     .section = Section::kFree, .meta = "K", .help = "link at K times the width, {range} (default 1)"},
    {.name = "cross-eyed", .modes = kFreeRun | kRevealRun, .selects_free = true,
     .store = [](Options& o, V) { o.picture.cross_eyed = true; },
     .section = Section::kFree, .help = "for cross-eyed viewing instead of wall-eyed"},
    {.name = "guides", .kind = ValueKind::kChoice, .choices = "top|bottom|none", .modes = kFreeRun,
     .selects_free = true,
     .store = [](Options& o, V v) {
       // Same order as "top|bottom|none": index 2 is kNone, so --guides=none can also undo an
       // earlier --guides=top.
       static constexpr FreeOptions::Guides kinds[] = {FreeOptions::Guides::kTop, FreeOptions::Guides::kBottom,
                                                       FreeOptions::Guides::kNone};
       o.picture.guides = kinds[v.index];
     },
     .section = Section::kFree, .help = "two dots to converge on (default none)"},
    {.name = "guide-size", .kind = ValueKind::kWhole, .lo = 1, .hi = stereo::kMaxFreeSide, .modes = kFreeRun,
     .selects_free = true,
     .store = [](Options& o, V v) { o.picture.guide_size = static_cast<int>(v.whole); },
     .section = Section::kFree, .meta = "PX", .help = "diameter of the guide dots (default from the picture)"},

    // 3D models and float depth pictures (these make the free-size stereogram).
    {.name = "view", .kind = ValueKind::kNumbers, .lo = -1e9, .hi = 1e9, .count_lo = 2, .count_hi = 3,
     .modes = kFreeRun, .selects_free = true,
     .store = [](Options& o, V v) {
       // Two or three numbers arrive here, so the first two are certain to be filled and the third
       // must be asked for.
       o.scene.azimuth = v.real[0];
       o.scene.elevation = v.real[1];
       // Without a third number the roll is set to 0 rather than left alone, so a later
       // --view=30,20 also clears the roll of an earlier --view=0,0,45.
       o.scene.roll = v.count > 2 ? v.real[2] : 0;
     },
     .section = Section::kModels, .meta = "AZ,EL[,ROLL]",
     .help = "camera direction in degrees around and above the model\n"
             "(default 0,0: the front view)"},
    {.name = "fov", .kind = ValueKind::kReal, .lo = 1, .hi = 170, .modes = kFreeRun, .selects_free = true,
     .store = [](Options& o, V v) { o.scene.fov = v.real[0]; },
     .section = Section::kModels, .meta = "DEGREES",
     .help = "perspective with this field of view, {range} (default\n"
             "orthographic)"},
    {.name = "up", .kind = ValueKind::kChoice, .choices = "x|y|z", .modes = kFreeRun, .selects_free = true,
     .store = [](Options& o, V v) { o.scene.up = "xyz"[v.index]; },
     .section = Section::kModels,
     .help = "the model's up axis (default y for OBJ and glTF, z for\n"
             "STL and PLY)"},
    {.name = "margin", .kind = ValueKind::kReal, .lo = 0, .hi = 0.45, .modes = kFreeRun, .selects_free = true,
     .store = [](Options& o, V v) { o.scene.margin = v.real[0]; },
     .section = Section::kModels, .meta = "FRACTION", .help = "free border on each side, {range} (default 0.05)"},
    {.name = "turntable", .kind = ValueKind::kWhole, .lo = 1, .hi = 3600, .modes = kFreeRun, .selects_free = true,
     .store = [](Options& o, V v) { o.scene.turntable = static_cast<int>(v.whole); },
     .section = Section::kModels, .meta = "N",
     .help = "N frames of a full turn, into an animation OUTPUT (.gif,\n"
             ".webp, .mp4, ...) or frames named by a number pattern\n"
             "such as out%03d.png"},
    {.name = "depth-range", .kind = ValueKind::kNearFar, .lo = 0, .hi = 1e9, .modes = kFreeRun,
     .selects_free = true,
     .store = [](Options& o, V v) {
       // 0 is a valid near distance, so the numbers alone could not tell a given range from an
       // absent one; the flag does.
       o.scene.range_given = true;
       // The kNearFar check has refused equal or swapped numbers, so far minus near is above 0
       // here.
       o.scene.near = v.real[0];
       o.scene.far = v.real[1];
     },
     .section = Section::kModels, .meta = "NEAR,FAR",
     .help = "distances that land on the near and far planes: from\n"
             "the model's nearest point in model units (default 0 and\n"
             "the model's depth), or scene units of a float depth\n"
             "picture (default its finite minimum and maximum)"},

    // Stereo pairs instead of a stereogram.
    {.name = "stereo", .kind = ValueKind::kChoice, .choices = "parallel|cross|anaglyph|wiggle", .modes = kFreeRun,
     .selects_free = true,
     .store = [](Options& o, V v) {
       // In the order of the choices string. StereoPair::kNone has no entry, so once --stereo is
       // given the field differs from kNone, which parse_options uses to demand --image.
       static constexpr StereoPair pairs[] = {StereoPair::kParallel, StereoPair::kCross, StereoPair::kAnaglyph,
                                              StereoPair::kWiggle};
       o.scene.stereo = pairs[v.index];
     },
     .section = Section::kPairs,
     .help = "the two views of --image side by side\n"
             "(left on the left), swapped for cross-eyed viewing, as\n"
             "one red/cyan picture, or as an animation of a swing\n"
             "(OUTPUT .gif, .webp... or frames such as wiggle%d.png)"},
    {.name = "image", .kind = ValueKind::kText, .modes = kFreeRun, .selects_free = true,
     .store = [](Options& o, V v) { o.scene.image = v.text; },
     .section = Section::kPairs, .meta = "PICTURE",
     .help = "the picture seen in depth (a PNG, Targa or Netpbm file)"},

    // Files and threads.
    {.name = "o", .kind = ValueKind::kText, .modes = kClassicRun | kFreeRun,
     .store = [](Options& o, V v) { o.out_dir = v.text; },
     .section = Section::kFiles, .meta = "DIR", .help = "one output per INPUT in DIR, same base name"},
    {.name = "format", .kind = ValueKind::kChoice, .choices = "tga|png",
     .store = [](Options& o, V v) { o.format = v.index == 0 ? Format::kTarga : Format::kPng; },
     .section = Section::kFiles, .help = "format of the outputs (default: OUTPUT's extension;\n"
             "with -o, PNG for PNG inputs and Targa for others)"},
    {.name = "jobs", .kind = ValueKind::kWhole, .lo = 1, .hi = 1024,
     .store = [](Options& o, V v) { o.jobs = static_cast<int>(v.whole); },
     .section = Section::kFiles, .meta = "N",
     .help = "threads, {range} (default: one per core it may run on);\n"
             "the output never depends on it"},

    // Animations: a video or numbered frames in or out.
    {.name = "fps", .kind = ValueKind::kReal, .lo = 0, .hi = 1000, .open_lo = true,
     .modes = kClassicRun | kFreeRun | kRevealRun,
     .store = [](Options& o, V v) {
       o.animation.fps = v.real[0];
       // Shared by the options of the animation section: --fps, --frames, --fresh-dots and
       // --quality each set it, and nothing in the table clears it.
       o.animation.given = true;
     },
     .section = Section::kAnimation, .meta = "N",
     .help = "frame rate of the output (default the input video's, 25)"},
    {.name = "frames", .kind = ValueKind::kSpan, .lo = 0, .hi = 999999999,
     .modes = kClassicRun | kFreeRun | kRevealRun,
     .store = [](Options& o, V v) {
       o.animation.first = v.whole;
       // For an open span such as 10- this is -1, not a frame number, so code that reads last has
       // to test for it before comparing.
       o.animation.last = v.second;
       o.animation.given = true;
     },
     .section = Section::kAnimation, .meta = "A-B",
     .help = "only frames A to B (from 0; B may be left out); a\n"
             "frame never depends on which others are made"},
    {.name = "fresh-dots", .modes = kClassicRun | kFreeRun,
     .store = [](Options& o, V) { o.animation.fresh_dots = o.animation.given = true; },
     .section = Section::kAnimation,
     .help = "new dots every frame (default: dots stay where the\n"
             "depth stays)"},
    {.name = "quality", .kind = ValueKind::kWhole, .lo = 0, .hi = kMaxQuality,
     .modes = kClassicRun | kFreeRun | kRevealRun,
     .store = [](Options& o, V v) {
       // 0 is a valid quality, the best one, so it must not be read as "not set".
       o.animation.quality = static_cast<int>(v.whole);
       o.animation.given = true;
     },
     .section = Section::kAnimation, .meta = "N",
     .help = "constant quality of .mp4, .mkv and .webm, 0 (best)\n"
             "to 63 (default: a level at which the 3D survives)"},

    // Decoding.
    {.name = "reveal", .kind = ValueKind::kOptional, .choices = "depth|anaglyph", .modes = kRevealRun,
     .store = [](Options& o, V v) { o.reveal = v.index == 1 ? Reveal::kAnaglyph : Reveal::kDepth; },
     .section = Section::kReveal, .meta = "[=anaglyph]",
     .help = "decode STEREOGRAM (any program's) back into its depth\n"
             "map, written as a grey PNG (Targa for a .tga name);\n"
             "--separation, or --dpi and --eye-sep, are hints,\n"
             "--cross-eyed too; =anaglyph writes a red/cyan\n"
             "picture of it instead; frames that are no\n"
             "stereogram come out far"},

    {.name = "help", .action = Action::kHelp, .help = "show this help and exit"},
    {.name = "version", .action = Action::kVersion, .help = "show the version and exit"},
};
// clang-format on

// A number as a person writes it: 100000, 0.001, -32768.
std::string number(double v) {
  std::ostringstream s;
  // The default precision of 6 would print the upper limit of --seed as 4.29497e+09. With 12
  // digits it comes out as 4294967295, while 0.45 still prints as 0.45 without trailing digits.
  s.precision(12);
  s << v;
  return s.str();
}

// Cuts the string at its bars and keeps the order, so positions in the result are the stored
// indices. `choices` must not be null, which means that a kChoice or kOptional row has to set it.
// The result has at least one name, because the text after the last bar is added too.
std::vector<std::string> split_choices(const char* choices) {
  std::vector<std::string> names;
  const std::string list = choices;
  std::size_t start = 0;
  while (true) {
    const auto bar = list.find('|', start);
    // For "x|y|z" the bar is found at 1, then at 3, then not at all, which adds "x", "y" and, with
    // the length npos, the whole rest "z".
    names.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return names;
    start = bar + 1;
  }
}

// "bw, 4, 16 or super".
std::string choice_list(const char* choices) {
  // Uses the same split as choice_index, so a message lists the very names the parser accepts.
  const std::vector<std::string> names = split_choices(choices);
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined by "or", the ones between by a comma. With two names only the first
    // case occurs: "symmetric or left".
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

// The index of `text` among `choices`, or -1.
int choice_index(const char* choices, const std::string& text) {
  // Names are compared whole and with their case: "BW" or "sup" does not match.
  const std::vector<std::string> names = split_choices(choices);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == text) return static_cast<int>(i);
  // No name matched. read_option_value tests for a negative index before the value can reach a
  // store function that uses it as an array position.
  return -1;
}

// Reads a decimal whole number and accepts it only if the entire text was used and it lies from lo
// to hi, both included. `out` is written on success only, so a failed call leaves the caller's
// default in place.
bool parse_whole(const std::string& text, double lo, double hi, long long& out) {
  // strtoll would leave `end` at the terminating zero for an empty text, and the test below would
  // then take it for the number 0.
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // A number too big for long long shows in errno, and trailing text as in "12px" shows in `end`.
  // Text without digits fails as well, because `end` then stays at its first character.
  if (errno != 0 || *end != '\0' || static_cast<double>(v) < lo || static_cast<double>(v) > hi) return false;
  out = v;
  return true;
}

// The counterpart of parse_whole for fractions. It takes the row instead of two limits, because
// either end may be open, which the row's flags tell.
bool parse_real(const std::string& text, const OptionRow& row, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod also reads "nan" and "inf". A nan compares false with both limits and would slip
  // through them, so isfinite has to refuse it. An open end refuses the limit itself: with
  // --depth, 0 and 1 fail and 0.5 passes.
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < row.lo || v > row.hi ||
      (row.open_lo && v == row.lo) || (row.open_hi && v == row.hi))
    return false;
  out = v;
  return true;
}

// Comma-separated numbers, each as `row` limits them, `lo` to `hi` of them.
bool parse_list(const std::string& text, const OptionRow& row, int lo, int hi, OptionValue& v) {
  // The room in OptionValue, three numbers at present; it follows the array if that grows.
  constexpr int kRoom = sizeof v.real / sizeof v.real[0];
  v.count = 0;
  std::size_t start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    // The count must be tested before parse_real gets its target, or a fourth number would be
    // written past the end of the array. An empty piece, as in "1,,2" or after a final comma in
    // "1,2,", is refused by parse_real.
    if (v.count == kRoom ||
        !parse_real(text.substr(start, comma == std::string::npos ? comma : comma - start), row,
                    v.real[v.count]))
      return false;
    ++v.count;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Too few numbers show only here, when the text is used up: "30" for --view ends with a count of
  // 1 and fails against 2 to 3.
  return v.count >= lo && v.count <= hi;
}

}  // namespace

// The span looks into the static table and copies nothing, so it stays valid while the program
// runs.
std::span<const OptionRow> option_rows() {
  return kRows;
}

// A plain search for the exact name, without dashes and without abbreviations. The pointer leads
// into the static table, so parse_options may keep it after the lookup. If two rows had the same
// name, the first would hide the second.
const OptionRow* find_option(const std::string& name) {
  for (const OptionRow& row : kRows)
    if (name == row.name) return &row;
  return nullptr;
}

std::string option_label(const OptionRow& row) {
  // The test looks at the second character, so a row's name must not be empty. "o" becomes "-o"
  // and "fit" becomes "--fit".
  return (row.name[1] == '\0' ? "-" : "--") + std::string(row.name);
}

// Gives the bare limits, without saying whether an end is open; value_description words that.
std::string value_range(const OptionRow& row) {
  return number(row.lo) + ".." + number(row.hi);
}

// The phrase has to fit in two places: after "must be" in the general error and in parentheses
// after "needs a value".
std::string value_description(const OptionRow& row) {
  const std::string lo = number(row.lo), hi = number(row.hi);
  // Words the open ends: --depth gives "above 0 and below 1", --fps "above 0 to 1000" and --margin
  // "from 0 to 0.45".
  const std::string real =
      std::string(row.open_lo ? "above " : "from ") + lo + (row.open_hi ? " and below " : " to ") + hi;
  switch (row.kind) {
    case ValueKind::kNone:
      return "no value";
    case ValueKind::kOptional:
      return "no value or =" + choice_list(row.choices);
    case ValueKind::kWhole:
      return "a whole number from " + lo + " to " + hi;
    case ValueKind::kReal:
      return "a number " + real;
    case ValueKind::kChoice:
      return choice_list(row.choices);
    case ValueKind::kText:
      return std::string(row.meta ? row.meta : "a value");
    case ValueKind::kSize:
      return "WIDTHxHEIGHT with sides from " + lo + " to " + hi;
    case ValueKind::kFarNear:
      // Says "above" whatever open_lo holds, in step with read_option_value, which opens the lower
      // end for this kind itself.
      return "FAR,NEAR in pixels with FAR larger than NEAR, both above " + lo + " and up to " + hi;
    case ValueKind::kNearFar:
      return "NEAR,FAR with NEAR smaller than FAR, both from " + lo + " to " + hi;
    case ValueKind::kSpan:
      return "FIRST-LAST, whole numbers from " + lo + " to " + hi +
             " with FIRST at most LAST (LAST may be left out)";
    case ValueKind::kNumbers:
      return std::string(row.meta ? row.meta : "numbers") + ": " + std::to_string(row.count_lo) + " to " +
             std::to_string(row.count_hi) + " numbers from " + lo + " to " + hi;
  }
  // Reached only for a kind outside the enumeration. The switch has no default, so a compiler can
  // point out a new kind that lacks its case.
  return {};
}

// Each kind fills its own fields of OptionValue and leaves the others at their defaults. Most
// failures only clear `ok` and share one message at the end; a partly filled value is never
// returned.
base::Result<OptionValue> read_option_value(const OptionRow& row, const std::string& text) {
  OptionValue v;
  bool ok = true;
  switch (row.kind) {
    case ValueKind::kNone:
      break;
    case ValueKind::kOptional:
    case ValueKind::kChoice:
      // For kOptional the caller comes here only when a value was written, as in
      // --reveal=anaglyph. A bare --reveal skips this function and keeps index 0.
      v.index = choice_index(row.choices, text);
      ok = v.index >= 0;
      break;
    case ValueKind::kWhole:
      ok = parse_whole(text, row.lo, row.hi, v.whole);
      break;
    case ValueKind::kReal:
      ok = parse_real(text, row, v.real[0]);
      break;
    case ValueKind::kText:
      // Text can fail only by being empty, as in --image= with nothing after it. The shared
      // message would end in "not ''", so this case has its own.
      if (text.empty())
        return base::Error(option_label(row) + " needs a value (" + value_description(row) + ")");
      v.text = text;
      break;
    case ValueKind::kSize: {
      const auto x = text.find_first_of("xX");
      // The first test must stay first: without an x the position is npos, and npos + 1 would wrap
      // to 0. A second x, as in 10x20x30, stays in the height and makes parse_whole refuse it.
      ok = x != std::string::npos && parse_whole(text.substr(0, x), row.lo, row.hi, v.whole) &&
           parse_whole(text.substr(x + 1), row.lo, row.hi, v.second);
      break;
    }
    case ValueKind::kFarNear: {
      // A copy, since the table is constant. Opening its lower end makes parse_real refuse a
      // separation of 0 without the row having to say so.
      OptionRow one = row;
      one.open_lo = true;
      // The numbers are compared only after the list was read in full. Equal ones fail too:
      // 100,100 is refused.
      ok = parse_list(text, one, 2, 2, v) && v.real[1] < v.real[0];
      break;
    }
    case ValueKind::kNearFar:
      // Here the lower limit itself is allowed, so 0,5 passes, while 5,5 and 5,0 fail.
      ok = parse_list(text, row, 2, 2, v) && v.real[0] < v.real[1];
      break;
    case ValueKind::kNumbers:
      ok = parse_list(text, row, row.count_lo, row.count_hi, v);
      break;
    case ValueKind::kSpan: {
      // The first dash divides the span, so a negative start such as -5 leaves an empty first half
      // and fails. A single number without a dash fails as well; one frame is written 7-7.
      const auto dash = text.find('-');
      ok = dash != std::string::npos && parse_whole(text.substr(0, dash), row.lo, row.hi, v.whole);
      // Stands for "no end given" and remains when nothing follows the dash, as in 10-.
      v.second = -1;
      if (ok && dash + 1 < text.size())
        ok = parse_whole(text.substr(dash + 1), static_cast<double>(v.whole), row.hi, v.second);
      break;
    }
  }
  // Gives messages such as: --kind must be bw, 4, 16 or super, not 'x'.
  if (!ok)
    return base::Error(option_label(row) + " must be " + value_description(row) + ", not '" + text + "'");
  return v;
}

}  // namespace rds
