// Depth frames for the animation tests, written byte by byte (16-bit
// PGM), and the stereogram frames read back: a raised disc moving to the
// right over a still ground.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "stereo/free_generator.h"
#include "stereo/reveal.h"
#include "support/run.h"

namespace animtest {

inline constexpr int kWidth = 160, kHeight = 120, kFrames = 24;
inline constexpr double kFar = 40, kNear = 28;  // separations that fit 160 pixels
inline constexpr int kRadius = 20, kDiscY = 60;
inline constexpr std::uint16_t kGround = 20000, kDisc = 50000;
// The rows the disc never touches.
inline bool untouched_row(int y) {
  return y < kDiscY - kRadius - 1 || y > kDiscY + kRadius + 1;
}

inline int disc_x(int frame) {
  return 40 + 3 * frame;
}
inline std::uint16_t depth_at(int frame, int x, int y) {
  const int dx = x - disc_x(frame), dy = y - kDiscY;
  return dx * dx + dy * dy <= kRadius * kRadius ? kDisc : kGround;
}

// A depth frame of the fixture's size, depth(x, y) its code at each pixel.
template <class Depth>
std::string pgm16_of(const Depth& depth) {
  std::string f = "P5\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n65535\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::uint16_t v = depth(x, y);
      f += static_cast<char>(v >> 8);
      f += static_cast<char>(v & 255);
    }
  return f;
}

inline std::string pgm16(int frame) {
  return pgm16_of([frame](int x, int y) { return depth_at(frame, x, y); });
}

inline std::string frame_name(const char* pattern, int n) {
  char name[256];
  std::snprintf(name, sizeof name, pattern, n);
  return name;
}

// d0000.pgm ... for frames first .. first + count - 1.
inline void write_depth_frames(const support::TempDir& dir, int count = kFrames, int first = 0) {
  for (int f = 0; f < count; ++f) dir.write(frame_name("d%04d.pgm", first + f), pgm16(f));
}

// A Targa frame (grey or BGR, rows top first) as RGB; width 0 when it is
// no Targa file of ours.
inline stereo::RgbImage targa_rgb(const std::string& f) {
  stereo::RgbImage im;
  if (f.size() < 18) return im;
  const auto u = [&](std::size_t i) { return static_cast<unsigned char>(f[i]); };
  const int w = u(12) | (u(13) << 8), h = u(14) | (u(15) << 8), bpp = u(16) / 8;
  if ((bpp != 1 && bpp != 3) || f.size() != 18 + static_cast<std::size_t>(w) * h * bpp) return im;
  im.width = w;
  im.height = h;
  im.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
    for (int c = 0; c < 3; ++c) im.rgb[i * 3 + c] = u(18 + (bpp == 1 ? i : i * 3 + 2 - c));
  return im;
}

// Raw RGB frames one after another (as ffmpeg's rawvideo gives them).
inline std::vector<stereo::RgbImage> raw_frames(const std::string& bytes, int w, int h) {
  std::vector<stereo::RgbImage> frames;
  const std::size_t size = static_cast<std::size_t>(w) * h * 3;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size)
    frames.push_back({w, h, std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + size)});
  return frames;
}

// The share of interior pixels (those with the same depth for a far
// separation around them, away from the edges) whose separation in
// `found` (one a pixel, frame `frame`'s size) is within a pixel of the one
// the depth asks for.
inline double share_within_a_pixel(const std::vector<float>& found, int frame) {
  const int reach = static_cast<int>(kFar / 2) + 3;
  long good = 0, all = 0;
  for (int y = 2; y < kHeight - 2; ++y)
    for (int x = reach; x < kWidth - reach; ++x) {
      const std::uint16_t d = depth_at(frame, x, y);
      bool flat = true;
      for (int dy = -1; dy <= 1 && flat; ++dy)
        for (int dx = -reach; dx <= reach && flat; ++dx) flat = depth_at(frame, x + dx, y + dy) == d;
      if (!flat) continue;
      const double want = stereo::separation_at(kFar, kNear, d / 65535.0);
      good += std::abs(found[static_cast<std::size_t>(y) * kWidth + x] - want) <= 1.0;
      ++all;
    }
  return all ? static_cast<double>(good) / all : 0;
}

// The share for a stereogram frame, as the decoder finds its separations.
inline double decoded_share(const stereo::RgbImage& im, int frame) {
  stereo::RevealParams rp;
  rp.min_separation = kNear;
  rp.max_separation = kFar;
  return share_within_a_pixel(stereo::reveal_separations(im, rp), frame);
}

// The share for a depth frame that --reveal wrote (grey, 0 far .. 255
// near over the separations kFar .. kNear), read as RGB.
inline double revealed_share(const stereo::RgbImage& depth, int frame) {
  if (depth.width != kWidth || depth.height != kHeight) return 0;
  std::vector<float> found(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t i = 0; i < found.size(); ++i)
    found[i] = static_cast<float>(stereo::separation_at(kFar, kNear, depth.rgb[3 * i] / 255.0));
  return share_within_a_pixel(found, frame);
}

}  // namespace animtest
