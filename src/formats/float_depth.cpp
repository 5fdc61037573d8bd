/*
 * Tells float depth files by their first bytes, hands them to the matching reader and turns the
 * distances into 16-bit codes. Reading from a path adds a size check before the whole file is
 * taken into memory. The codes need a full pass for the range first, then a second to scale each
 * value.
 */
#include "formats/float_depth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/input_file.h"
#include "formats/float_depth_readers.h"
#include "formats/picture_limits.h"

namespace formats {

bool looks_like_float_depth(const std::uint8_t* head, std::size_t n) {
  if (n >= 4 && head[0] == 0x76 && head[1] == 0x2f && head[2] == 0x31 && head[3] == 0x01) return true;
  return n >= 3 && head[0] == 'P' && (head[1] == 'f' || head[1] == 'F') &&
         (head[2] == '\n' || head[2] == '\r' || head[2] == ' ');
}

base::Result<FloatDepth> read_float_depth(const std::uint8_t* data, std::size_t size) {
  if (size >= 4 && data[0] == 0x76) return read_exr(data, size);
  if (looks_like_float_depth(data, size)) return read_pfm(data, size);
  return base::Error("not an OpenEXR or PFM file");
}

base::Result<FloatDepth> read_float_depth_file(const std::string& path) {
  auto file = base::open_input_file(path);
  if (!file) return file.error();
  // A float a pixel, compressed perhaps, but never more than eight times
  // the largest picture's bytes (four floats a pixel, the header aside).
  constexpr std::uint64_t kMaxBytes = kMaxPicturePixels * 16 + (1 << 20);
  if (file->size > kMaxBytes) return base::Error("file too large");
  auto bytes = base::read_whole(*file);
  if (!bytes) return bytes.error();
  return read_float_depth(bytes->data(), bytes->size());
}

base::Result<> depth_codes(const FloatDepth& d, std::optional<double> near, std::optional<double> far,
                           std::uint16_t* out) {
  const auto usable = [](float v) { return std::isfinite(v) && std::abs(v) <= kFarDistance; };
  double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
  for (const float v : d.values)
    if (usable(v)) lo = std::min<double>(lo, v), hi = std::max<double>(hi, v);
  if (lo > hi) return base::Error("no finite depth in channel " + (d.channel.empty() ? "1" : d.channel));
  // Limits given by the caller may cut through the data; values outside them are clamped below.
  const double n = near.value_or(lo), f = far.value_or(hi);
  // With near 2 and far 10, k is 8191.875 and a distance of 4 gives 6 * k = 49151.25, stored as
  // 49151. When far is not beyond near, k is unused and every usable pixel gets 65535.
  const double k = f > n ? 65535.0 / (f - n) : 0;
  for (std::size_t i = 0; i < d.values.size(); ++i) {
    const float v = d.values[i];
    if (!usable(v)) {
      out[i] = 0;
    } else {
      const double c = f > n ? (f - v) * k : 65535.0;
      out[i] = static_cast<std::uint16_t>(std::clamp(c, 0.0, 65535.0) + 0.5);
    }
  }
  return {};
}

}  // namespace formats
