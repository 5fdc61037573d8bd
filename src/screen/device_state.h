// Internal state of the graphics device, shared by its implementation files
// (device.cpp, lines.cpp, fills.cpp, text.cpp, image.cpp). Nothing outside
// src/screen includes this.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/geometry.h"
#include "screen/framebuffer.h"

namespace screen {

struct DeviceState {
  std::array<std::uint8_t, geometry::kScreenWidth * geometry::kScreenHeight> fb{};
  std::uint64_t generation = 0;
  bool open = false;
  bool driver_registered = false;
  std::array<bool, 11> font_registered{};  // index = font number
  int result = 0;                          // graphresult

  int color = 15;
  int fill_pattern = 1;
  int fill_color = 15;
  int write_mode = 0;  // 0 copy, 1 XOR
  int text_font = 0;
  int text_dir = 0;
  int text_size = 1;
  int cp_x = 0, cp_y = 0;  // current position (viewport-relative)

  int vp_left = 0, vp_top = 0, vp_right = geometry::kScreenWidth - 1, vp_bottom = geometry::kScreenHeight - 1;
  int vp_clip = 1;

  std::array<std::int8_t, 16> palette{};               // palette index -> colour register
  std::array<std::array<std::uint8_t, 3>, 256> dac{};  // register -> 6-bit RGB
};

DeviceState& state();

// Plots one pixel at viewport-relative (x, y) in the given colour, copy
// mode, clipped to the viewport and the screen. The text renderer uses it.
void plot(int x, int y, int color);

}  // namespace screen
