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

// What crosses the module's plain interface: the object, or null with
// the Error's line in `error`.
template <class T>
T* hand_over(base::Result<std::unique_ptr<T>> opened, char* error) {
  if (opened) return opened->release();
  copy_error(opened.error().message(), error);
  return nullptr;
}

video::FrameReader* open_reader(const char* path, const video::ReaderSettings& settings, char* error) {
  try {
    return hand_over(video::open_ffmpeg_reader(path, settings), error);
  } catch (const std::bad_alloc&) {
    copy_error("out of memory", error);
    return nullptr;
  }
}

video::FrameWriter* open_writer(const video::WriterSettings& s, char* error) {
  try {
    switch (s.container) {
      case video::Container::kGif:
        return hand_over(video::open_gif_writer(s), error);
      case video::Container::kWebp:
        return hand_over(video::open_webp_writer(s), error);
      default:
        return hand_over(video::open_ffmpeg_writer(s), error);
    }
  } catch (const std::bad_alloc&) {
    copy_error("out of memory", error);
    return nullptr;
  }
}

constexpr video::Module kModule{video::kModuleVersion, open_reader, open_writer};

}  // namespace

extern "C" __attribute__((visibility("default"))) const video::Module* tessaro_video_module() {
  return &kModule;
}
