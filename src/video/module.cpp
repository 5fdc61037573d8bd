// The module's entry point: the readers and writers of this layer behind
// the plain interface of video_module.h.
#include <cstring>
#include <new>

#include "video/ffmpeg_reader.h"
#include "video/ffmpeg_writer.h"
#include "video/gif_writer.h"
#include "video/video_module.h"
#include "video/webp_writer.h"

namespace {

void copy_error(const std::string& text, char* error) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(video::kErrorSize - 1));
  std::memcpy(error, text.data(), n);
  error[n] = 0;
}

video::FrameReader* open_reader(const char* path, char* error) {
  std::string why;
  try {
    if (auto reader = video::open_ffmpeg_reader(path, why)) return reader.release();
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  }
  copy_error(why, error);
  return nullptr;
}

video::FrameWriter* open_writer(const video::WriterSettings& s, char* error) {
  std::string why;
  try {
    std::unique_ptr<video::FrameWriter> writer;
    switch (s.container) {
      case video::Container::kGif:
        writer = video::open_gif_writer(s, why);
        break;
      case video::Container::kWebp:
        writer = video::open_webp_writer(s, why);
        break;
      default:
        writer = video::open_ffmpeg_writer(s, why);
        break;
    }
    if (writer) return writer.release();
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  }
  copy_error(why, error);
  return nullptr;
}

constexpr video::Module kModule{video::kModuleVersion, open_reader, open_writer};

}  // namespace

extern "C" __attribute__((visibility("default"))) const video::Module* tessaro_video_module() {
  return &kModule;
}
