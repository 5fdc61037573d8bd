// Scenes and helpers for the free generator's tests: a depth field with a
// step and smooth slopes, whole pictures rendered row by row, and the
// separation each pixel is meant to show.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "stereo/free_generator.h"

namespace freetest {

// A far ground with a tilted ramp, a raised dome and a plateau whose edge
// is a sharp step: smooth depth and a depth edge on every row band.
inline stereo::DepthField scene(int w, int h) {
  stereo::DepthField d{w, h, std::vector<float>(static_cast<std::size_t>(w) * h)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double u = (x + 0.5) / w, v = (y + 0.5) / h;
      double z = 0.15 * u;  // the ramp
      const double dx = u - 0.35, dy = v - 0.5;
      const double r2 = (dx * dx + dy * dy) / (0.22 * 0.22);
      if (r2 < 1) z = std::max(z, 0.9 * std::sqrt(1 - r2));     // the dome
      if (u > 0.65 && u < 0.85 && v > 0.2 && v < 0.8) z = 0.6;  // the plateau
      d.depth[static_cast<std::size_t>(y) * w + x] = static_cast<float>(z);
    }
  }
  return d;
}

inline stereo::DepthField flat(int w, int h, float z = 0) {
  return {w, h, std::vector<float>(static_cast<std::size_t>(w) * h, z)};
}

inline stereo::FreeParams params(int w, int h, double far, double near) {
  stereo::FreeParams p;
  p.width = w;
  p.height = h;
  p.far_separation = far;
  p.near_separation = near;
  return p;
}

inline stereo::RgbImage render(const stereo::FreeGenerator& g) {
  const auto& p = g.params();
  stereo::RgbImage img{p.width, p.height,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(p.width) * p.height * 3)};
  for (int y = 0; y < p.height; ++y)
    g.render_row(y, img.rgb.data() + static_cast<std::size_t>(y) * p.width * 3);
  return img;
}

// A colourful picture with detail at every scale, for picture patterns.
inline stereo::RgbImage test_picture(int w, int h, std::uint32_t seed = 7) {
  stereo::RgbImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  std::uint32_t s = seed;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      std::uint8_t* p = img.rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      p[0] = static_cast<std::uint8_t>((x * 255 / std::max(1, w - 1) + (s >> 24)) / 2);
      p[1] = static_cast<std::uint8_t>((y * 255 / std::max(1, h - 1) + ((s >> 16) & 255)) / 2);
      p[2] = static_cast<std::uint8_t>(s >> 8);
    }
  }
  return img;
}

}  // namespace freetest
