// Other programs the tests hold Tessaro's files against: ImageMagick's
// convert and Python with Pillow. Tests skip when a tool is not installed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"

namespace support {

inline const char* const kConvert = "/usr/bin/convert";
inline const char* const kPython = "/usr/bin/python3";

inline bool have_convert() {
  return std::filesystem::exists(kConvert);
}

// Asked once a test program.
inline bool have_pillow() {
  static const bool have = [] {
    if (!std::filesystem::exists(kPython)) return false;
    RunOptions o;
    o.binary = kPython;
    o.args = {"-c", "import PIL"};
    return run_program(o).exit_status == 0;
  }();
  return have;
}

inline RunResult run_tool(const std::string& binary, std::vector<std::string> args) {
  RunOptions o;
  o.binary = binary;
  o.args = std::move(args);
  return run_program(o);
}

// The picture as raw bytes, top row first: "gray" (one byte a pixel) or
// "rgb" (red, green, blue).
inline std::string convert_pixels(const std::filesystem::path& file, const std::string& format) {
  return run_tool(kConvert, {file.string(), "-depth", "8", format + ":-"}).out;
}

inline std::string pillow_pixels(const std::filesystem::path& file, const std::string& mode) {
  return run_tool(kPython, {"-c",
                            "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                            "sys.stdout.buffer.write(im.convert(sys.argv[2]).tobytes())",
                            file.string(), mode})
      .out;
}

}  // namespace support
