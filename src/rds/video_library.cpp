/*
 * Finds the video module on disk, loads it and checks its version, or gives the reason it cannot
 * be used; a build without video support always gives the reason. video_module() runs load() once
 * and hands every caller that same result.
 */
#include "rds/video_library.h"

#include <string>

#ifdef TESSARO_HAVE_VIDEO
#include <unistd.h>

#include "base/program_place.h"
#include "base/shared_library.h"
#include "rds/dynamic_twin.h"
#endif

namespace rds {

namespace {

#ifdef TESSARO_HAVE_VIDEO
constexpr const char* kModuleName = "tessaro-video.so";

base::Result<const video::Module*> load() {
  // The static tessaro-rds hands video runs to its dynamic twin; here the
  // twin was missing.
  if (!base::can_load_libraries())
    return base::Error("videos cannot be read or written here: this tessaro-rds is statically linked and " +
                       std::string(kDynamicTwinName) + " is not installed");
  const std::string dir = base::program_directory();
  if (dir.empty())
    return base::Error("videos cannot be read or written here: the program cannot find itself");
  // Beside the program (the build tree), then where it is installed.
  for (const std::string& path : {dir + kModuleName, dir + TESSARO_VIDEO_MODULE_DIR "/" + kModuleName}) {
    // Only a missing file moves the search on: one that exists but fails to load, or has the wrong
    // version, ends it with an error.
    if (access(path.c_str(), F_OK) != 0) continue;
    std::string why;
    void* library = base::load_library({path.c_str()}, &why);
    if (!library) return base::Error("videos cannot be read or written here: " + why);
    using Entry = const video::Module* (*)();
    const auto entry = base::library_function<Entry>(library, "tessaro_video_module");
    const video::Module* module = entry ? entry() : nullptr;
    // The version is compared before the module is handed out, since its layout is only known to
    // match when the versions do.
    if (!module || module->version != video::kModuleVersion)
      return base::Error(path + " belongs to another version of tessaro-rds");
    // The library is left open, as the module comes from inside it.
    return module;
  }
  return base::Error("videos cannot be read or written here: " + std::string(kModuleName) +
                     " is not installed (FFmpeg's libraries come with it)");
}
#else
base::Result<const video::Module*> load() {
  return base::Error("this tessaro-rds was built without video support (FFmpeg's libraries)");
}
#endif

}  // namespace

base::Result<const video::Module*> video_module() {
  // A function's static is initialised once, even with several threads calling; a failure is kept
  // too, so later calls do not try again.
  static const base::Result<const video::Module*> module = load();
  return module;
}

}  // namespace rds
