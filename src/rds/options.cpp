#include "rds/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rds {

const char* const kUsage =
    "Usage: tessaro-rds [OPTIONS] INPUT OUTPUT\n"
    "Makes a random-dot stereogram from a depth map, as Tessaro's OKAY does.\n"
    "\n"
    "INPUT is a Targa file (8-bit grey or 24-bit colour, uncompressed) or a PNG\n"
    "file; brighter is nearer. OUTPUT is a Targa file, or a PNG file when it\n"
    "ends in .png; - writes the Targa file to standard output.\n"
    "\n"
    "  --kind=bw|4|16|super   kind of stereogram (default bw)\n"
    "  --invert               swap near and far\n"
    "  --black-percent=N      threshold of black dots in bw, -32768..32767 (default 50)\n"
    "  --background=L         level 0..15 of the area the picture does not cover (default 7)\n"
    "  --seed=N               start state of the random dots, 0..4294967295 (default 1)\n"
    "  --depth-map=FILE       also write the depth map as a 572x465 grey Targa file\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 bad command line, 2 unreadable or unsupported input,\n"
    "3 the output could not be written.\n";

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

}  // namespace

Parse parse_options(int argc, char** argv, Options& opt, std::string& error) {
  std::string positional[2];
  int npositional = 0;
  bool only_positional = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (only_positional || arg == "-" || arg.rfind("--", 0) != 0) {
      if (npositional == 2) {
        error = "too many arguments: '" + arg + "'";
        return Parse::kError;
      }
      positional[npositional++] = arg;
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
    if (name == "help" || name == "version" || name == "invert") {
      if (has_value) {
        error = "option --" + name + " takes no value";
        return Parse::kError;
      }
      if (name == "help") return Parse::kHelp;
      if (name == "version") return Parse::kVersion;
      opt.invert = true;
      continue;
    }
    if (name != "kind" && name != "black-percent" && name != "background" && name != "seed" &&
        name != "depth-map") {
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
    long long v = 0;
    if (name == "kind") {
      if (!parse_kind(value, opt.kindoffset)) {
        error = "--kind must be bw, 4, 16 or super, not '" + value + "'";
        return Parse::kError;
      }
    } else if (name == "black-percent") {
      if (!parse_long(value, -32768, 32767, v)) {
        error = "--black-percent must be a whole number from -32768 to 32767, not '" + value + "'";
        return Parse::kError;
      }
      opt.black_percent = static_cast<int>(v);
    } else if (name == "background") {
      if (!parse_long(value, 0, 15, v)) {
        error = "--background must be a level from 0 to 15, not '" + value + "'";
        return Parse::kError;
      }
      opt.background = static_cast<int>(v);
    } else if (name == "seed") {
      if (!parse_long(value, 0, 4294967295LL, v)) {
        error = "--seed must be a whole number from 0 to 4294967295, not '" + value + "'";
        return Parse::kError;
      }
      opt.seed = static_cast<std::uint32_t>(v);
    } else {
      if (value.empty()) {
        error = "--depth-map needs a file name";
        return Parse::kError;
      }
      opt.depth_map = value;
    }
  }
  if (npositional < 2) {
    error = npositional == 0 ? "missing INPUT and OUTPUT" : "missing OUTPUT";
    return Parse::kError;
  }
  opt.input = positional[0];
  opt.output = positional[1];
  if (opt.input == "-") {
    error = "INPUT must be a file (standard input is not read)";
    return Parse::kError;
  }
  return Parse::kRun;
}

}  // namespace rds
