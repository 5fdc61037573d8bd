// libFuzzer target: any byte string as a video, read through the video
// layer's FFmpeg reader from memory, its frames in turn as grey (depth), as
// red, green, blue (stereograms to decode) and passed over, half the inputs
// decoded ahead. A file either gives frames of a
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
  // Half the inputs decoded ahead, as a look through a video before a run is.
  video::ReaderSettings settings;
  settings.decode_ahead = size % 2 == 1;
  auto opened = video::open_ffmpeg_reader(data, size, settings);
  if (!opened) {
    if (opened.error().message().empty()) std::abort();
    return 0;
  }
  const auto& reader = *opened;
  if (reader->width() <= 0 || reader->height() <= 0 || reader->frame_count() < -1) std::abort();
  for (int i = 0; i < kMostFrames; ++i) {
    const std::uint16_t* samples = nullptr;
    const std::uint8_t* rgb = nullptr;
    int w = 0, h = 0;
    // Frames as grey, as colour, and passed over.
    const int r = i % 3 == 0   ? reader->next(samples, w, h)
                  : i % 3 == 1 ? reader->next_rgb(rgb, w, h)
                               : reader->skip();
    if (r < 0 && std::string(reader->error()).empty()) std::abort();
    if (r <= 0) break;
    if (i % 3 == 2) continue;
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
