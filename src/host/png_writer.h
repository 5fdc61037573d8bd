// Palette-indexed PNG files of the screen: pixel value = palette index.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/frame.h"

namespace host {

// Writes width x height indices (row-major) with a 16-entry palette as an
// 8-bit palette PNG. The file is written beside the target and renamed over
// it, so a failure never leaves a half-written file. On failure returns
// false and says why in `error`.
bool write_palette_png(const std::string& path, const std::uint8_t* indices, int width, int height,
                       const FrameColors& palette, std::string& error);

// The framebuffer as it is now, with the colours the palette shows.
bool write_screen_png(const std::string& path, std::string& error);

}  // namespace host
