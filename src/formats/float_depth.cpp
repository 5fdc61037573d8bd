#include "formats/float_depth.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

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
  std::FILE* opened = nullptr;
  switch (base::open_input_file(path.c_str(), opened)) {
    case base::InputOpen::kOk:
      break;
    case base::InputOpen::kNotRegular:
      return base::Error("not a regular file");
    case base::InputOpen::kCannotOpen:
      return base::Error(std::string("cannot open: ") + std::strerror(errno));
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(opened, std::fclose);
  std::fseek(f.get(), 0, SEEK_END);
  const long size = std::ftell(f.get());
  std::rewind(f.get());
  // A float a pixel, compressed perhaps, but never more than eight times
  // the largest picture's bytes (four floats a pixel, the header aside).
  constexpr long long kMaxBytes = kMaxPicturePixels * 16 + (1 << 20);
  if (size < 0 || size > kMaxBytes) return base::Error("file too large");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    return base::Error(std::string("read error: ") + std::strerror(errno));
  return read_float_depth(bytes.data(), bytes.size());
}

base::Result<> depth_codes(const FloatDepth& d, std::optional<double> near, std::optional<double> far,
                           std::uint16_t* out) {
  const auto usable = [](float v) { return std::isfinite(v) && std::abs(v) <= kFarDistance; };
  double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
  for (const float v : d.values)
    if (usable(v)) lo = std::min<double>(lo, v), hi = std::max<double>(hi, v);
  if (lo > hi) return base::Error("no finite depth in channel " + (d.channel.empty() ? "1" : d.channel));
  const double n = near.value_or(lo), f = far.value_or(hi);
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
