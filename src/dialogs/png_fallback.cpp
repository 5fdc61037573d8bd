#include "dialogs/png_fallback.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "base/input_file.h"
#include "formats/level_sink.h"
#include "formats/png_reader.h"
#include "formats/targa_header.h"
#include "host/host.h"
#include "workspace/globals.h"

namespace tessaro {

namespace {

// The PNG picture's levels as the 8-bit grey Targa picture that paints
// them (level L as the grey value 16 L, which the Targa reader reads back
// as L), built in memory as the rows are decoded.
class TargaOfLevels : public formats::PictureSink {
 public:
  bool begin(const formats::PictureShape& s, std::string& error) override {
    // Every level is held at once: a picture beyond the limit is refused.
    if (static_cast<long long>(s.width) * s.height > kMaxPngPixels) {
      error = "too many pixels";
      return false;
    }
    file.assign(
        formats::kTgaHeaderSize + static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
    formats::encode_tga_header(formats::make_tga_header(formats::kTgaTypeGrey, s.width, s.height),
                               file.data());
    width_ = s.width;
    levels_.emplace(reinterpret_cast<std::int8_t*>(file.data() + formats::kTgaHeaderSize), s.width, s.height);
    return levels_->begin(s, error);
  }
  void row(int y, const std::uint16_t* samples) override {
    levels_->row(y, samples);
    std::uint8_t* out = file.data() + formats::kTgaHeaderSize + static_cast<std::size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) out[x] = static_cast<std::uint8_t>(out[x] * 16);
  }
  std::vector<std::uint8_t> file;

 private:
  int width_ = 0;
  std::optional<formats::LevelSink> levels_;
};

}  // namespace

std::string pnghostpath() {
  return host::map_dos_path((std::string(fname) + ".PNG").c_str());
}

std::FILE* open_png_as_targa(const std::string& path) {
  std::FILE* png = nullptr;  // never waits on a FIFO
  if (base::open_input_file(path.c_str(), png) != base::InputOpen::kOk) return nullptr;
  // The picture stays here until the next PNG is loaded; LOAD IMAGE has
  // closed the stream over it by then.
  static TargaOfLevels targa;
  std::string error;
  // The file's size bounds what an interlaced file, held whole, can claim.
  struct stat st {};
  const long long size = fstat(fileno(png), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  const bool read = formats::read_png_picture(png, targa, error, size);
  std::fclose(png);
  if (!read) return nullptr;
  return fmemopen(targa.file.data(), targa.file.size(), "rb");
}

}  // namespace tessaro
