// Palette-indexed PNG files of the screen: pixel value = palette index.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "host/frame.h"

namespace host {

// Writes width x height indices (row-major) with a 16-entry palette as an
// 8-bit palette PNG, through the one PNG writer and the safe write: the
// file replaces the target only once it is complete and on disk.
base::Result<> write_palette_png(const std::string& path, const std::uint8_t* indices, int width, int height,
                                 const FrameColors& palette);

// The framebuffer as it is now, with the colours the palette shows.
base::Result<> write_screen_png(const std::string& path);

}  // namespace host
