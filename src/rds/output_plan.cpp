/*
 * Settles the name and format of each stereogram and prepares the directory for them. plan_jobs
 * gives either a single job under the output name as it stands, with picture_output_kind choosing
 * the format, or one job per input with a name built from the directory, the input's base name and
 * the format's extension. make_output_directory works on the disk, apart from the plan.
 */
#include "rds/output_plan.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>

#include "rds/frame_sink.h"

namespace rds {

namespace {

using Kind = ImageWriter::Kind;

// The extension of the name's last part, in small letters; empty when it
// has none (".hidden" has none).
std::string extension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  // tolower is undefined for negative values other than EOF, which bytes above 127 become where
  // char is signed; hence the cast to unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  // Only the last extension goes: "a/b.tar.gz" gives "b.tar", while ".hidden" stays whole because
  // its dot is at position 0.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

base::Result<Kind> picture_output_kind(const std::string& name, Format format, Kind unnamed) {
  if (format != Format::kAuto) return format == Format::kPng ? Kind::kPng : Kind::kTarga;
  // Animations and numbered frames are written by the frame writers.
  if (name == "-" || output_kind(name) != OutputKind::kNone) return unnamed;
  const std::string ext = extension(name);
  if (ext.empty()) return unnamed;
  if (ext == "png") return Kind::kPng;
  for (const char* targa : {"tga", "targa", "icb", "vda", "vst"})
    if (ext == targa) return Kind::kTarga;
  return base::Error(name + ": ." + ext + " is neither .tga nor .png; rename it, or give --format=tga or " +
                     "--format=png to write that format under this name");
}

base::Result<std::vector<Job>> plan_jobs(const Options& opt) {
  std::vector<Job> jobs;
  if (opt.out_dir.empty()) {
    auto kind = picture_output_kind(opt.output, opt.format, Kind::kTarga);
    if (!kind) return kind.error();
    jobs.push_back({opt.input, opt.output, *kind, opt.depth_map});
    return jobs;
  }
  std::set<std::string> seen;
  for (const std::string& in : opt.inputs) {
    // Without --format, PNG inputs give PNG outputs and all others Targa.
    const Kind kind = opt.format != Format::kAuto ? (opt.format == Format::kPng ? Kind::kPng : Kind::kTarga)
                      : extension(in) == "png"    ? Kind::kPng
                                                  : Kind::kTarga;
    std::string out = opt.out_dir;
    if (out.back() != '/') out += '/';
    out += base_name(in) + (kind == Kind::kPng ? ".png" : ".tga");
    // Names are compared with their new extension: a/x.tga and b/x.tga clash, whereas x.png and
    // x.tga do so only when --format gives both the same one.
    if (!seen.insert(out).second) return base::Error("two inputs would both be written to " + out);
    jobs.push_back({in, out, kind, {}});
  }
  return jobs;
}

base::Result<> make_output_directory(const std::string& dir) {
  // Each part in turn from the top: one that exists must be a directory;
  // one made by someone else meanwhile (EEXIST) is checked the same way.
  std::string path;
  std::size_t start = 0;
  // For "a/b" the passes take "a" and then "a/b", after which start is 4, past the length of 3. A
  // leading slash gives an empty first part, which is skipped.
  while (start <= dir.size()) {
    const auto slash = dir.find('/', start);
    const std::size_t end = slash == std::string::npos ? dir.size() : slash;
    path = dir.substr(0, end);
    start = end + 1;
    if (path.empty() || path == "." || path == "..") continue;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return base::Error("-o " + dir + ": " + path + ": " + std::strerror(errno));
      if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return base::Error("-o " + dir + ": cannot make the directory " + path + ": " + std::strerror(errno));
      // The failed stat above left nothing usable in st, so the directory test below needs this
      // second call.
      if (stat(path.c_str(), &st) != 0)
        return base::Error("-o " + dir + ": " + path + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode))
      return base::Error((path == dir ? "-o " + dir : "-o " + dir + ": " + path) +
                         " is not a directory (-o names the directory for the outputs)");
  }
  return {};
}

}  // namespace rds
