#include "host/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "geometry/geometry.h"

namespace host {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// libpng reports errors by longjmp; keep every C++ object with a destructor
// outside the function that calls setjmp.
bool encode(std::FILE* f, const std::uint8_t* indices, int width, int height, const FrameColors& palette,
            std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  png_color colors[16];
  for (int i = 0; i < 16; ++i) colors[i] = {palette[i].r, palette[i].g, palette[i].b};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "PNG encoding failed";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colors, 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(indices + static_cast<std::size_t>(y) * width));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_palette_png(const std::string& path, const std::uint8_t* indices, int width, int height,
                       const FrameColors& palette, std::string& error) {
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = encode(f.get(), indices, width, height, palette, error);
  if (ok && std::fflush(f.get()) != 0) {
    error = path + ": " + std::strerror(errno);
    ok = false;
  }
  int closed = std::fclose(f.release());
  if (ok && closed != 0) {
    error = path + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

bool write_screen_png(const std::string& path, std::string& error) {
  return write_palette_png(path, frame_pixels(), geometry::kScreenWidth, geometry::kScreenHeight,
                           frame_colors(), error);
}

}  // namespace host
