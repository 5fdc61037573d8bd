#include "rds/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rds/scene_input.h"

namespace rds {

const char* const kUsage =
    "Usage: tessaro-rds [OPTIONS] INPUT OUTPUT\n"
    "       tessaro-rds [OPTIONS] INPUT... -o DIR\n"
    "       tessaro-rds --reveal[=anaglyph] [HINTS] STEREOGRAM OUTPUT\n"
    "Makes a random-dot stereogram from a depth map, as Tessaro's OKAY does.\n"
    "\n"
    "INPUT is a Targa file (grey, colour or colour-mapped, plain or run-length\n"
    "encoded), a PNG file or a Netpbm file (PBM, PGM, PPM, PAM); - reads it\n"
    "from standard input. Brighter is nearer. OUTPUT is a Targa file, or a PNG\n"
    "file when it ends in .png; - writes the Targa file to standard output.\n"
    "\n"
    "The classic stereogram (640x480, 16 depth levels, as the program makes it):\n"
    "  --kind=bw|4|16|super   kind of stereogram (default bw)\n"
    "  --invert               swap near and far\n"
    "  --black-percent=N      threshold of black dots in bw, -32768..32767 (default 50)\n"
    "  --background=L         level 0..15 of the area the picture does not cover (default 7)\n"
    "  --seed=N               start state of the random dots, 0..4294967295 (default 1)\n"
    "  --depth-map=FILE       also write the depth map as a 572x465 grey Targa file\n"
    "\n"
    "Any of these makes a stereogram of any size with smooth depth instead:\n"
    "  --size=WxH             output size (default the depth map's own size)\n"
    "  --dpi=N                pixels per inch of the screen or paper (default 96)\n"
    "  --eye-sep=INCHES       distance between the eyes (default 2.5, 6.35 cm)\n"
    "  --depth=FRACTION       how far the nearest plane comes out, as a fraction of\n"
    "                         the distance to the far plane, 0..1 (default 0.333)\n"
    "  --separation=FAR,NEAR  the far and near separations in pixels instead\n"
    "  --levels=N             quantise depth to N planes, 2..4096 (16: the classic look)\n"
    "  --linking=symmetric|left  symmetric with hidden-surface removal (default),\n"
    "                         or the classic left-to-right copying\n"
    "  --pattern=KIND|FILE    random dots bw, 4, 16, super, grey or colour (default:\n"
    "                         --kind), or a PNG or Targa picture tiled as the pattern\n"
    "  --pattern-scale=X      scale of the pattern picture (default: fitted to the far\n"
    "                         separation)\n"
    "  --texture=FILE         a picture mapped onto the surface\n"
    "  --oversample=K         link at K times the width, 1..8 (default 1)\n"
    "  --cross-eyed           for cross-eyed viewing instead of wall-eyed\n"
    "  --guides=top|bottom|none  two dots to converge on (default none)\n"
    "  --guide-size=PX        diameter of the guide dots (default from the picture)\n"
    "\n"
    "3D models and float depth (INPUT an STL, OBJ, PLY, glTF or GLB model, or an\n"
    "OpenEXR or PFM depth picture; these make the free-size stereogram):\n"
    "  --view=AZ,EL[,ROLL]    camera direction in degrees around and above the model\n"
    "                         (default 0,0: the front view)\n"
    "  --fov=DEGREES          perspective with this field of view (default orthographic)\n"
    "  --up=x|y|z             the model's up axis (default y for OBJ and glTF, z for\n"
    "                         STL and PLY)\n"
    "  --margin=FRACTION      free border on each side, 0..0.45 (default 0.05)\n"
    "  --turntable=N          N frames of a full turn; OUTPUT names the frames with a\n"
    "                         number pattern such as out%03d.png\n"
    "  --depth-range=NEAR,FAR distances that land on the near and far planes: from\n"
    "                         the model's nearest point in model units (default 0 and\n"
    "                         the model's depth), or scene units of a float depth\n"
    "                         picture (default its finite minimum and maximum)\n"
    "\n"
    "Stereo pairs instead of a stereogram (INPUT any depth map or model):\n"
    "  --stereo=parallel|cross|anaglyph|wiggle  the two views of --image side by side\n"
    "                         (left on the left), swapped for cross-eyed viewing, as\n"
    "                         one red/cyan picture, or as frames to alternate (OUTPUT\n"
    "                         with a number pattern such as wiggle%d.png)\n"
    "  --image=PICTURE        the picture seen in depth (a PNG, Targa or Netpbm file)\n"
    "\n"
    "Files and threads (for either kind of stereogram):\n"
    "  -o DIR                 one output per INPUT in DIR, same base name\n"
    "  --format=tga|png       format of the outputs (default: the input's)\n"
    "  --jobs=N               threads, 1..1024 (default: all cores); the output\n"
    "                         never depends on it\n"
    "\n"
    "Animations: INPUT may be a video (.mp4, .mkv, .webm, .mov, .avi, .gif...) or\n"
    "numbered frames named by a pattern (depth%04d.png); OUTPUT .mp4 (H.264),\n"
    ".webm (VP9), .mkv (H.264), .gif, .webp (lossless) or a pattern\n"
    "(stereo%04d.png or .tga, numbered by frame from 0). The free-size options\n"
    "apply to every frame.\n"
    "  --fps=N                frame rate of the output (default the input video's, 25)\n"
    "  --frames=A-B           only frames A to B (from 0; B may be left out); a\n"
    "                         frame never depends on which others are made\n"
    "  --fresh-dots           new dots every frame (default: dots stay where the\n"
    "                         depth stays)\n"
    "  --quality=N            constant quality of .mp4, .mkv and .webm, 0 (best)\n"
    "                         to 63 (default: a level at which the 3D survives)\n"
    "\n"
    "Decoding:\n"
    "  --reveal               decode STEREOGRAM (any program's) back into its depth\n"
    "                         map, written as a grey PNG (Targa for a .tga name);\n"
    "                         --separation, or --dpi and --eye-sep, are hints,\n"
    "                         --cross-eyed too\n"
    "  --reveal=anaglyph      write a red/cyan picture of it instead\n"
    "\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Sizes: outputs up to 32768 pixels a side (rows are streamed); depth maps and\n"
    "pictures up to 67,108,864 pixels (e.g. 8192x8192), held as 4 bytes a pixel.\n"
    "\n"
    "Exit status: 0 done, 1 bad command line (also a pattern or texture file that\n"
    "cannot be read), 2 unreadable or unsupported input, 3 an output could not be\n"
    "written.\n";

namespace {

bool parse_long(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// A finite number in [lo, hi] (open at lo when `open_lo`).
bool parse_real(const std::string& text, double lo, double hi, bool open_lo, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < lo || v > hi || (open_lo && v == lo))
    return false;
  out = v;
  return true;
}

bool parse_kind(const std::string& text, int& kindoffset) {
  static const struct {
    const char* name;
    int offset;
  } kinds[] = {{"bw", 0}, {"4", 16}, {"16", 32}, {"super", 48}};
  for (const auto& k : kinds)
    if (text == k.name) {
      kindoffset = k.offset;
      return true;
    }
  return false;
}

// "WxH" with both sides in 1..kMaxOutputSide.
bool parse_size(const std::string& text, int& w, int& h) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long long a = 0, b = 0;
  if (!parse_long(text.substr(0, x), 1, kMaxOutputSide, a) ||
      !parse_long(text.substr(x + 1), 1, kMaxOutputSide, b))
    return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

bool parse_separations(const std::string& text, double& far, double& near) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
  return parse_real(text.substr(0, comma), 0, kMaxOutputSide, true, far) &&
         parse_real(text.substr(comma + 1), 0, kMaxOutputSide, true, near);
}

// "A-B" or "A-": frame indices from 0, A <= B.
bool parse_frames(const std::string& text, long long& first, long long& last) {
  const auto dash = text.find('-');
  if (dash == std::string::npos) return false;
  if (!parse_long(text.substr(0, dash), 0, 1LL << 40, first)) return false;
  if (dash + 1 == text.size()) {
    last = -1;
    return true;
  }
  return parse_long(text.substr(dash + 1), first, 1LL << 40, last);
}

bool is_flag(const std::string& name) {
  return name == "help" || name == "version" || name == "invert" || name == "cross-eyed" ||
         name == "fresh-dots";
}

bool takes_value(const std::string& name) {
  static const char* const names[] = {
      "kind",      "black-percent", "background", "seed",       "depth-map", "size",
      "dpi",       "eye-sep",       "depth",      "separation", "levels",    "linking",
      "pattern",   "pattern-scale", "texture",    "oversample", "guides",    "guide-size",
      "format",    "jobs",          "view",       "fov",        "up",        "margin",
      "turntable", "depth-range",   "stereo",     "image",      "fps",       "frames",
      "quality"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// The numbers of a comma-separated list, `min` to `max` of them.
bool parse_reals(const std::string& text, std::size_t min, std::size_t max, std::vector<double>& out) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    double v = 0;
    if (!parse_real(text.substr(start, comma - start), -1e9, 1e9, false, v)) return false;
    out.push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out.size() >= min && out.size() <= max;
}

bool apply_scene(const std::string& name, const std::string& value, SceneOptions& s, std::string& error) {
  const auto bad = [&](const std::string& what) {
    error = "--" + name + " must be " + what + ", not '" + value + "'";
    return false;
  };
  std::vector<double> v;
  long long n = 0;
  if (name == "view") {
    if (!parse_reals(value, 2, 3, v)) return bad("AZIMUTH,ELEVATION[,ROLL] in degrees");
    s.azimuth = v[0], s.elevation = v[1], s.roll = v.size() > 2 ? v[2] : 0;
  } else if (name == "fov") {
    if (!parse_real(value, 0, 170, false, s.fov) || s.fov < 1)
      return bad("a field of view from 1 to 170 degrees");
  } else if (name == "up") {
    if (value != "x" && value != "y" && value != "z") return bad("x, y or z");
    s.up = value[0];
  } else if (name == "margin") {
    if (!parse_real(value, 0, 0.45, false, s.margin)) return bad("a fraction from 0 to 0.45");
  } else if (name == "turntable") {
    if (!parse_long(value, 1, 3600, n)) return bad("a number of frames from 1 to 3600");
    s.turntable = static_cast<int>(n);
  } else if (name == "depth-range") {
    if (!parse_reals(value, 2, 2, v) || !(v[1] > v[0]) || v[0] < 0)
      return bad("NEAR,FAR with 0 <= NEAR < FAR");
    s.range_given = true, s.near = v[0], s.far = v[1];
  } else if (name == "stereo") {
    static const struct {
      const char* name;
      StereoPair pair;
    } pairs[] = {{"parallel", StereoPair::kParallel},
                 {"cross", StereoPair::kCross},
                 {"anaglyph", StereoPair::kAnaglyph},
                 {"wiggle", StereoPair::kWiggle}};
    s.stereo = StereoPair::kNone;
    for (const auto& p : pairs)
      if (value == p.name) s.stereo = p.pair;
    if (s.stereo == StereoPair::kNone) return bad("parallel, cross, anaglyph or wiggle");
  } else if (name == "image") {
    if (value.empty()) return bad("a picture file");
    s.image = value;
  }
  return true;
}

// Reads the value of one option into `opt`; false with `error` set.
bool apply(const std::string& name, const std::string& value, Options& opt, std::string& error) {
  FreeOptions& p = opt.picture;
  long long v = 0;
  const auto bad = [&](const std::string& what) {
    error = "--" + name + " must be " + what + ", not '" + value + "'";
    return false;
  };
  if (name == "kind") {
    if (!parse_kind(value, opt.kindoffset)) return bad("bw, 4, 16 or super");
  } else if (name == "black-percent") {
    if (!parse_long(value, -32768, 32767, v)) return bad("a whole number from -32768 to 32767");
    opt.black_percent = static_cast<int>(v);
  } else if (name == "background") {
    if (!parse_long(value, 0, 15, v)) return bad("a level from 0 to 15");
    opt.background = static_cast<int>(v);
  } else if (name == "seed") {
    if (!parse_long(value, 0, 4294967295LL, v)) return bad("a whole number from 0 to 4294967295");
    opt.seed = static_cast<std::uint32_t>(v);
  } else if (name == "depth-map") {
    if (value.empty()) {
      error = "--depth-map needs a file name";
      return false;
    }
    opt.depth_map = value;
  } else if (name == "format") {
    if (value == "tga") {
      opt.format = Format::kTarga;
    } else if (value == "png") {
      opt.format = Format::kPng;
    } else {
      return bad("tga or png");
    }
  } else if (name == "fps") {
    if (!parse_real(value, 0, 1000, true, opt.animation.fps))
      return bad("a frame rate above 0 and up to 1000");
    opt.animation.given = true;
  } else if (name == "frames") {
    if (!parse_frames(value, opt.animation.first, opt.animation.last))
      return bad("FIRST-LAST, frame numbers from 0 with FIRST at most LAST (LAST may be left out)");
    opt.animation.given = true;
  } else if (name == "quality") {
    if (!parse_long(value, 0, kMaxQuality, v)) return bad("a quality level from 0 (best) to 63");
    opt.animation.quality = static_cast<int>(v);
    opt.animation.given = true;
  } else if (name == "jobs") {
    if (!parse_long(value, 1, 1024, v)) return bad("a number of threads from 1 to 1024");
    opt.jobs = static_cast<int>(v);
  } else {
    // Everything below selects the free generator.
    opt.free = true;
    if (name == "size") {
      if (!parse_size(value, p.width, p.height))
        return bad("WIDTHxHEIGHT with sides from 1 to " + std::to_string(kMaxOutputSide));
    } else if (name == "dpi") {
      if (!parse_real(value, 0, 100000, true, p.dpi)) return bad("a resolution above 0 and up to 100000");
      p.geometry_given = true;
    } else if (name == "eye-sep") {
      if (!parse_real(value, 0, 100, true, p.eye_sep))
        return bad("a distance in inches above 0 and up to 100");
      p.geometry_given = true;
    } else if (name == "depth") {
      if (!parse_real(value, 0, 1, true, p.depth) || p.depth >= 1) return bad("a fraction between 0 and 1");
      p.geometry_given = true;
    } else if (name == "separation") {
      if (!parse_separations(value, p.far_sep, p.near_sep) || p.near_sep >= p.far_sep)
        return bad("FAR,NEAR in pixels with FAR larger than NEAR, both above 0");
    } else if (name == "levels") {
      if (!parse_long(value, 2, 4096, v)) return bad("a number of planes from 2 to 4096");
      p.levels = static_cast<int>(v);
    } else if (name == "linking") {
      if (value != "symmetric" && value != "left") return bad("symmetric or left");
      p.linking_left = value == "left";
    } else if (name == "pattern") {
      if (value.empty()) return bad("a kind of dots or a picture file");
      p.pattern = value;
    } else if (name == "pattern-scale") {
      if (!parse_real(value, 0, 1000, true, p.pattern_scale)) return bad("a scale above 0 and up to 1000");
    } else if (name == "texture") {
      if (value.empty()) return bad("a picture file");
      p.texture = value;
    } else if (name == "oversample") {
      if (!parse_long(value, 1, 8, v)) return bad("a factor from 1 to 8");
      p.oversample = static_cast<int>(v);
    } else if (name == "guides") {
      if (value == "top") {
        p.guides = FreeOptions::Guides::kTop;
      } else if (value == "bottom") {
        p.guides = FreeOptions::Guides::kBottom;
      } else if (value == "none") {
        p.guides = FreeOptions::Guides::kNone;
      } else {
        return bad("top, bottom or none");
      }
    } else if (name == "guide-size") {
      if (!parse_long(value, 1, kMaxOutputSide, v))
        return bad("a size in pixels from 1 to " + std::to_string(kMaxOutputSide));
      p.guide_size = static_cast<int>(v);
    } else if (!apply_scene(name, value, opt.scene, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

Parse parse_options(int argc, char** argv, Options& opt, std::string& error) {
  std::vector<std::string> positional;
  bool only_positional = false;
  bool out_dir_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!only_positional && arg == "-o") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = "option -o needs a directory";
        return Parse::kError;
      }
      opt.out_dir = argv[++i];
      out_dir_given = true;
      continue;
    }
    if (only_positional || arg == "-" || arg.rfind("--", 0) != 0) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_positional = true;
      continue;
    }
    std::string name = arg.substr(2), value;
    bool has_value = false;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    if (name == "reveal") {
      // Its value only ever comes with '=', so a file name after it stays a file.
      if (!has_value || value == "depth") {
        opt.reveal = Reveal::kDepth;
      } else if (value == "anaglyph") {
        opt.reveal = Reveal::kAnaglyph;
      } else {
        error = "--reveal takes no value or =anaglyph, not '" + value + "'";
        return Parse::kError;
      }
      continue;
    }
    if (is_flag(name)) {
      if (has_value) {
        error = "option --" + name + " takes no value";
        return Parse::kError;
      }
      if (name == "help") return Parse::kHelp;
      if (name == "version") return Parse::kVersion;
      if (name == "invert") opt.invert = true;
      if (name == "fresh-dots") opt.animation.fresh_dots = opt.animation.given = true;
      if (name == "cross-eyed") {
        opt.picture.cross_eyed = true;
        opt.free = true;
      }
      continue;
    }
    if (!takes_value(name)) {
      error = "unknown option '" + arg + "'";
      return Parse::kError;
    }
    if (!has_value) {
      if (i + 1 >= argc) {
        error = "option --" + name + " needs a value";
        return Parse::kError;
      }
      value = argv[++i];
    }
    if (!apply(name, value, opt, error)) return Parse::kError;
  }

  if (opt.reveal != Reveal::kNone) {
    if (out_dir_given || positional.size() != 2) {
      error = "--reveal takes one STEREOGRAM and one OUTPUT";
      return Parse::kError;
    }
    opt.free = false;
  } else if (out_dir_given) {
    if (positional.empty()) {
      error = "missing INPUT";
      return Parse::kError;
    }
  } else if (positional.size() != 2) {
    if (positional.size() > 2) {
      error = "too many arguments: '" + positional[2] + "' (use -o DIR for many inputs)";
    } else {
      error = positional.empty() ? "missing INPUT and OUTPUT" : "missing OUTPUT";
    }
    return Parse::kError;
  }
  if (out_dir_given) {
    opt.inputs = positional;
  } else {
    opt.inputs = {positional[0]};
    opt.output = positional[1];
  }
  opt.input = opt.inputs[0];
  // "-" is standard input, for one depth map: many inputs go to -o DIR,
  // where its output would have no name.
  for (const auto& in : opt.inputs)
    if (in == "-" && out_dir_given) {
      error = "standard input (-) is read for one INPUT only, not with -o DIR";
      return Parse::kError;
    }
  if (opt.scene.stereo != StereoPair::kNone && opt.scene.image.empty()) {
    error = "--stereo needs --image=PICTURE, the picture seen in depth";
    return Parse::kError;
  }
  if (!opt.scene.image.empty() && opt.scene.stereo == StereoPair::kNone) {
    error = "--image goes with --stereo";
    return Parse::kError;
  }
  if ((opt.scene.turntable > 0 || opt.scene.stereo != StereoPair::kNone) && out_dir_given) {
    error = "--turntable and --stereo make one output (or frames) from one INPUT; they do not go with -o";
    return Parse::kError;
  }
  if (opt.free && !opt.depth_map.empty() && !is_scene_name(opt.input)) {
    error = "--depth-map writes the classic 572x465 depth map; it does not go with the free-size options";
    return Parse::kError;
  }
  if (!opt.depth_map.empty() && out_dir_given) {
    error = "--depth-map names one file; it does not go with -o";
    return Parse::kError;
  }
  return Parse::kRun;
}

}  // namespace rds
