// Command line of tessaro-rds.
#pragma once

#include <cstdint>
#include <string>

namespace rds {

struct Options {
  int kindoffset = 0;  // 0 Black/White, 16 4 Color, 32 16 Color, 48 Super Color
  bool invert = false;
  int black_percent = 50;
  int background = 7;
  std::uint32_t seed = 1;
  std::string depth_map;  // also write the depth map here when not empty
  std::string input;
  std::string output;  // "-" is standard output
};

enum class Parse { kRun, kHelp, kVersion, kError };

// Fills `opt` from argv; on kError `error` says what was wrong.
Parse parse_options(int argc, char** argv, Options& opt, std::string& error);

extern const char* const kUsage;

}  // namespace rds
