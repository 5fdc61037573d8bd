// The picture as a depth-map file, for the page to hand to the stereogram
// maker: the same grey Targa that saving the depth map writes, taken from
// the screen as the live view sees it (the picture, not the help page or
// the stereogram over it).
#include <emscripten.h>

#include <cstdint>

#include "app/live.h"
#include "formats/depth_map_file.h"
#include "geometry/geometry.h"
#include "stereo/levels.h"

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* tessaro_web_depth_map() {
  static std::int8_t levels[formats::kDepthMapPixels];
  static std::uint8_t file[formats::kDepthMapFileSize];
  const std::uint8_t* screen = tessaro::live_view_picture();
  std::int8_t* level = levels;
  for (int y = geometry::kAreaTop; y <= geometry::kAreaBottom; ++y)
    for (int x = geometry::kAreaLeft; x <= geometry::kAreaRight; ++x)
      *level++ = static_cast<std::int8_t>(tessaro::height[screen[y * geometry::kScreenWidth + x] & 15]);
  formats::encode_depth_map(levels, file);
  return file;
}

extern "C" EMSCRIPTEN_KEEPALIVE double tessaro_web_depth_map_size() {
  return static_cast<double>(formats::kDepthMapFileSize);
}
