// Depth videos through FFmpeg's libraries: the demuxers and decoders of
// common video files only (no playlists, no network, no picture
// sequences), frames converted to 16-bit grey at full precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "video/video_module.h"

namespace video {

// An Error with a one-line reason when the file holds no video we read.
base::Result<std::unique_ptr<FrameReader>> open_ffmpeg_reader(const std::string& path,
                                                              const ReaderSettings& settings = {});
// The same from bytes in memory, which must outlive the reader.
base::Result<std::unique_ptr<FrameReader>> open_ffmpeg_reader(const std::uint8_t* data, std::size_t size,
                                                              const ReaderSettings& settings = {});

}  // namespace video
