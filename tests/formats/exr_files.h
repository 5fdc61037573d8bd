// OpenEXR files written by the OpenEXR library's own C++ writer (the peer
// our reader must agree with), in any storage, pixel type and
// compression, with the channels named.
#pragma once

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfTiledOutputFile.h>
#include <half.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace exrtest {

// The distances of a size x size depth pass of a sphere of `radius` pixels
// in the middle: `rim` at its edge, nearer by `scale` times the sphere's
// height inside it, infinity (nothing) outside.
inline std::vector<float> sphere_pass(int size, double radius, double rim, double scale) {
  std::vector<float> z;
  z.reserve(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0, r2 = dx * dx + dy * dy;
      z.push_back(r2 < radius * radius ? static_cast<float>(rim - scale * std::sqrt(radius * radius - r2))
                                       : std::numeric_limits<float>::infinity());
    }
  return z;
}

struct ExrLayout {
  bool tiled = false;
  Imf::PixelType type = Imf::FLOAT;
  Imf::Compression compression = Imf::NO_COMPRESSION;
  std::vector<std::string> channels = {"Z"};  // each holds `values`, plus the channel's index times 1000
};

// Writes a width x height file of `values` (row-major) to `path`.
inline void write_exr(const std::string& path, int width, int height, const std::vector<float>& values,
                      const ExrLayout& layout) {
  Imf::Header header(width, height);
  header.compression() = layout.compression;
  if (layout.tiled) header.setTileDescription(Imf::TileDescription(16, 8, Imf::ONE_LEVEL));
  std::vector<std::vector<float>> f(layout.channels.size());
  std::vector<std::vector<half>> h(layout.channels.size());
  std::vector<std::vector<unsigned>> u(layout.channels.size());
  Imf::FrameBuffer fb;
  for (std::size_t c = 0; c < layout.channels.size(); ++c) {
    header.channels().insert(layout.channels[c], Imf::Channel(layout.type));
    const float offset = 1000.0f * static_cast<float>(c);
    for (const float v : values) {
      f[c].push_back(v + offset);
      h[c].push_back(half(v + offset));
      u[c].push_back(static_cast<unsigned>(v + offset));
    }
    char* base = layout.type == Imf::FLOAT  ? reinterpret_cast<char*>(f[c].data())
                 : layout.type == Imf::HALF ? reinterpret_cast<char*>(h[c].data())
                                            : reinterpret_cast<char*>(u[c].data());
    const std::size_t size = layout.type == Imf::HALF ? 2 : 4;
    fb.insert(layout.channels[c], Imf::Slice(layout.type, base, size, size * width));
  }
  if (layout.tiled) {
    Imf::TiledOutputFile out(path.c_str(), header);
    out.setFrameBuffer(fb);
    out.writeTiles(0, out.numXTiles() - 1, 0, out.numYTiles() - 1);
  } else {
    Imf::OutputFile out(path.c_str(), header);
    out.setFrameBuffer(fb);
    out.writePixels(height);
  }
}

}  // namespace exrtest
