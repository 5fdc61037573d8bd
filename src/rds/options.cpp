/*
 * Turns the command line into Options and builds the --help text, both driven by the option rows.
 * parse_options first walks the arguments, storing option values as they come and collecting the
 * rest as positional. Only then does it settle which run is meant, refuse options foreign to that
 * run, and assign inputs and output. Checks between options come last, since they need the
 * complete set. On an error the Options may already be partly filled, so the caller must not use
 * them.
 */
#include "rds/options.h"

#include <vector>

#include "rds/option_table.h"
#include "rds/output_plan.h"
#include "rds/scene_input.h"

namespace rds {

namespace {

const char* const kIntro =
    "Usage: tessaro-rds [OPTIONS] INPUT OUTPUT\n"
    "       tessaro-rds [OPTIONS] INPUT... -o DIR\n"
    "       tessaro-rds --reveal[=anaglyph] [HINTS] STEREOGRAM OUTPUT\n"
    "Makes a random-dot stereogram from a depth map, as Tessaro's OKAY does.\n"
    "\n"
    "INPUT is a Targa file (grey, colour or colour-mapped, plain or run-length\n"
    "encoded), a PNG file or a Netpbm file (PBM, PGM, PPM, PAM); - reads it\n"
    "from standard input. Brighter is nearer. OUTPUT is a Targa file, or a PNG\n"
    "file when it ends in .png; - writes the Targa file to standard output.\n";

// The result is null for kOther, where --help and --version stand; usage then writes just the
// blank line.
const char* section_title(Section s) {
  switch (s) {
    case Section::kClassic:
      return "The classic stereogram (640x480, 16 depth levels, as the program makes it):";
    case Section::kFree:
      return "Any of these makes a stereogram of any size with smooth depth instead:";
    case Section::kModels:
      return "3D models and float depth (INPUT an STL, OBJ, PLY, glTF or GLB model, or an\n"
             "OpenEXR or PFM depth picture; these make the free-size stereogram):";
    case Section::kPairs:
      return "Stereo pairs instead of a stereogram (INPUT any depth map or model):";
    case Section::kFiles:
      return "Files and threads (for either kind of stereogram):";
    case Section::kAnimation:
      return "Animations: INPUT may be a video (.mp4, .mkv, .webm, .mov, .avi, .gif...) or\n"
             "numbered frames named by a pattern (depth%04d.png); OUTPUT .mp4 (H.264),\n"
             ".webm (VP9), .mkv (H.264), .gif, .webp (lossless) or a pattern\n"
             "(stereo%04d.png or .tga, numbered by frame from 0). The free-size options\n"
             "apply to every frame.";
    case Section::kReveal:
      return "Decoding (STEREOGRAM may be a video or numbered frames too, and OUTPUT an\n"
             "animation or a pattern, as above; --fps, --frames and --quality apply):";
    case Section::kOther:
      break;
  }
  return nullptr;
}

// 67108864 as "67,108,864".
std::string grouped(long long n) {
  std::string digits = std::to_string(n);
  // Works from the right, so a comma put in does not shift the places still to come: 67108864 has
  // 8 digits and gets commas at 5 and then 2. Stopping at 0 keeps 123456 from starting with a
  // comma.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

std::string trailer() {
  return "\n"
         "Sizes: outputs up to " +
         std::to_string(kMaxOutputSide) +
         " pixels a side (rows are streamed); depth maps and\n"
         "pictures up to " +
         grouped(kMaxInputPixels) +
         " pixels (e.g. 8192x8192; a pattern or texture\n"
         "picture that large takes about 470 MB, 7 bytes a pixel, while it is used).\n"
         "\n"
         "Exit status: 0 done, 1 bad command line (also a pattern or texture file that\n"
         "cannot be read), 2 unreadable or unsupported input, 3 an output could not be\n"
         "written.\n";
}

// "  --kind=bw|4|16|super   kind of stereogram ..." with the text's further
// lines under its first.
std::string help_entry(const OptionRow& row) {
  std::string left = "  " + option_label(row);
  const char* meta = row.meta ? row.meta : row.choices;
  // A one-letter option takes a space ("-o DIR"), the others an equals sign ("--size=WxH"). A meta
  // that starts with a bracket brings its own sign, as in "--reveal[=anaglyph]".
  if (meta != nullptr) left += (row.name[1] == '\0' ? " " : (meta[0] == '[' ? "" : "=")) + std::string(meta);
  constexpr std::size_t kColumn = 25;
  // At least two spaces part the columns. A left side of 22 characters gets 3 to reach column 25;
  // one longer than 23 gets just two, and its first line of text starts further right.
  left += left.size() + 2 <= kColumn ? std::string(kColumn - left.size(), ' ') : "  ";
  std::string text = row.help;
  // Replaces the first "{range}" only; 7 is its length.
  if (const auto at = text.find("{range}"); at != std::string::npos) text.replace(at, 7, value_range(row));
  std::string out = left;
  for (const char c : text) {
    out += c;
    if (c == '\n') out += std::string(kColumn, ' ');
  }
  return out + "\n";
}

// The run the options ask for.
unsigned run_mode(const Options& opt) {
  // Reveal is asked first because its hints, such as --dpi, also set opt.free; the other order
  // would take a decoding run for a free-size one.
  if (opt.reveal != Reveal::kNone) return kRevealRun;
  return opt.free ? kFreeRun : kClassicRun;
}

std::string mode_name(unsigned mode, const Options& opt) {
  if (mode == kRevealRun) return "--reveal";
  if (mode == kFreeRun) return "the free-size options (here " + opt.free_option + ")";
  return "the classic stereogram";
}

}  // namespace

std::string usage() {
  std::string text = kIntro;
  bool first = true;
  Section section = Section::kOther;
  for (const OptionRow& row : option_rows()) {
    // A title is written whenever the section changes, so rows of one section must stand together
    // in the table or the title would repeat. `first` covers a table that starts with kOther, the
    // initial value.
    if (first || row.section != section) {
      text += "\n";
      if (const char* title = section_title(row.section)) text += std::string(title) + "\n";
      section = row.section;
      first = false;
    }
    text += help_entry(row);
  }
  return text + trailer();
}

// Options act in the order written, so a repeated one overrides the earlier value. The result says
// whether to run or to show the help or version.
base::Result<Action> parse_options(int argc, const char* const* argv, Options& opt) {
  std::vector<std::string> positional;
  std::vector<const OptionRow*> given;
  bool only_positional = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const OptionRow* row = nullptr;
    std::string value;
    bool has_value = false;
    // The lookup is part of the condition: a two-character word that names no row, such as -x,
    // falls through and is taken as positional, and "--" gets to its own branch.
    if (!only_positional && arg.size() == 2 && arg[0] == '-' &&
        (row = find_option(arg.substr(1))) != nullptr) {
      // A one-letter option: its value is the next argument.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return base::Error("option " + arg + " needs a value");
      value = argv[++i];
      has_value = true;
    } else if (only_positional || arg == "-" || arg.rfind("--", 0) != 0) {
      positional.push_back(arg);
      continue;
    } else if (arg == "--") {
      only_positional = true;
      continue;
    } else {
      std::string name = arg.substr(2);
      // Only the first equals sign divides, so --image=a=b.png names the file a=b.png. The value
      // must be copied before the name is cut.
      if (const auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        has_value = true;
      }
      row = find_option(name);
      // A one-letter row is not reachable with two dashes, so --o=DIR counts as unknown.
      if (row == nullptr || row->name[1] == '\0') return base::Error("unknown option '" + arg + "'");
      if (row->kind == ValueKind::kNone && has_value)
        return base::Error("option " + option_label(*row) + " takes no value");
      // A kOptional row never takes the next argument: in "--reveal in.png out.png" both files
      // stay positional.
      if (row->kind != ValueKind::kNone && row->kind != ValueKind::kOptional && !has_value) {
        if (i + 1 >= argc) return base::Error("option " + option_label(*row) + " needs a value");
        value = argv[++i];
        has_value = true;
      }
    }
    // Must come before the store call, because the help and version rows have no store function.
    // Arguments after it are not looked at.
    if (row->action != Action::kRun) return row->action;
    OptionValue v;
    if (has_value) {
      auto read = read_option_value(*row, value);
      if (!read) return read.error();
      v = std::move(*read);
    }
    row->store(opt, v);
    given.push_back(row);
    // Keeps the first option that selected the free-size run, which mode_name quotes in messages.
    if (row->selects_free && !opt.free) {
      opt.free = true;
      opt.free_option = option_label(*row);
    }
  }

  // An option the run makes no use of is refused, not ignored.
  const unsigned mode = run_mode(opt);
  // The mode is settled after the loop, so --dpi may stand before or after --reveal. Here the
  // hint's side effect on opt.free is undone.
  if (mode == kRevealRun) opt.free = false;
  // The modes are bits: --background has 1, a free-size run is 2, and 1 & 2 is 0, so the two
  // together are refused.
  for (const OptionRow* row : given)
    if ((row->modes & mode) == 0)
      return base::Error(option_label(*row) + " has no meaning with " + mode_name(mode, opt));

  // An empty directory name is refused while parsing, so a non-empty one means that -o was given.
  const bool out_dir_given = !opt.out_dir.empty();
  if (mode == kRevealRun) {
    if (positional.size() != 2) return base::Error("--reveal takes one STEREOGRAM and one OUTPUT");
  } else if (out_dir_given) {
    if (positional.empty()) return base::Error("missing INPUT");
  } else if (positional.size() > 2) {
    return base::Error("too many arguments: '" + positional[2] + "' (use -o DIR for many inputs)");
  } else if (positional.size() < 2) {
    return base::Error(positional.empty() ? "missing INPUT and OUTPUT" : "missing OUTPUT");
  }
  if (out_dir_given) {
    opt.inputs = positional;
  } else {
    // The counts checked above guarantee exactly two positional arguments here, and at least one
    // input in the branch before.
    opt.inputs = {positional[0]};
    opt.output = positional[1];
  }
  opt.input = opt.inputs[0];
  // "-" is standard input, for one depth map: many inputs go to -o DIR,
  // where its output would have no name.
  for (const auto& in : opt.inputs)
    if (in == "-" && out_dir_given)
      return base::Error("standard input (-) is read for one INPUT only, not with -o DIR");
  if (!opt.depth_map.empty() && out_dir_given)
    return base::Error("--depth-map names one file; it does not go with -o");
  if (opt.scene.stereo != StereoPair::kNone && opt.scene.image.empty())
    return base::Error("--stereo needs --image=PICTURE, the picture seen in depth");
  if (!opt.scene.image.empty() && opt.scene.stereo == StereoPair::kNone)
    return base::Error("--image goes with --stereo");
  // The row of --turntable starts at 1, so a number above 0 means it was given.
  if ((opt.scene.turntable > 0 || opt.scene.stereo != StereoPair::kNone) && out_dir_given)
    return base::Error(
        "--turntable and --stereo make one output (or frames) from one INPUT; they do not go with -o");
  // The free-size generator (models too) writes the depth map as it used
  // it, at the output size and at 16 bits: a PNG file.
  if ((opt.free || is_scene_name(opt.input)) && !opt.depth_map.empty()) {
    // The kind is asked with PNG as the last argument and Format::kAuto, so --format has no say in
    // it. No answer is refused just like a kind other than PNG.
    const auto kind = picture_output_kind(opt.depth_map, Format::kAuto, ImageWriter::Kind::kPng);
    if (!kind || *kind != ImageWriter::Kind::kPng)
      return base::Error(
          "--depth-map=" + opt.depth_map +
          ": with the free-size options the depth map is a 16-bit grey PNG file; name it .png");
  }
  return Action::kRun;
}

}  // namespace rds
