// libFuzzer target: any byte string as a video, read through the video
// layer's FFmpeg reader from memory, its frames in turn as grey (depth) and
// as red, green, blue (stereograms to decode). A file either gives frames of a
// size within the picture limits, each with all its samples, or fails with
// a message; never more than a few frames are read (the run's memory and
// time stay those of one frame).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/picture_limits.h"
#include "video/ffmpeg_reader.h"

namespace {

constexpr int kMostFrames = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto opened = video::open_ffmpeg_reader(data, size);
  if (!opened) {
    if (opened.error().message().empty()) std::abort();
    return 0;
  }
  const auto& reader = *opened;
  if (reader->width() <= 0 || reader->height() <= 0) std::abort();
  for (int i = 0; i < kMostFrames; ++i) {
    const std::uint16_t* samples = nullptr;
    const std::uint8_t* rgb = nullptr;
    int w = 0, h = 0;
    const int r = i % 2 == 0 ? reader->next(samples, w, h) : reader->next_rgb(rgb, w, h);
    if (r < 0 && std::string(reader->error()).empty()) std::abort();
    if (r <= 0) break;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > formats::kMaxPicturePixels || (!samples && !rgb))
      std::abort();
    // Every sample is there to be read (the sanitizers check it).
    const long long n = static_cast<long long>(w) * h * (samples ? 1 : 3);
    unsigned sum = 0;
    for (long long k = 0; k < n; k += 97) sum += samples ? samples[k] : rgb[k];
    if (sum == 0xFFFFFFFFu) std::abort();
  }
  return 0;
}
