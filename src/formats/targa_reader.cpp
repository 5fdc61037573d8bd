/*
 * Decodes a Targa stream, plain or run-length coded, into rows of 16-bit samples handed one at a
 * time to a PictureSink. The header is checked first, then the file size against the least the
 * pixels could need, then the colour map is read; only after that does the sink hear of the
 * picture, so a file refused earlier leaves it untouched. Input goes through one ByteSource, which
 * reads ahead of what it hands out, so reading the stream directly in between would skip bytes.
 * Rows come in file order, each with its position in the picture.
 */
#include "formats/targa_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "formats/targa_header.h"

namespace formats {

namespace {

// Buffered bytes of a stream; a read past the end sets `ended`.
class ByteSource {
 public:
  explicit ByteSource(std::FILE* in) : in_(in) {}
  // Copies across as many refills as `n` needs. On false, part of `out` may already be
  // overwritten.
  bool read(std::uint8_t* out, std::size_t n) {
    while (n > 0) {
      if (pos_ == len_ && !refill()) return false;
      const std::size_t k = std::min(n, len_ - pos_);
      std::copy_n(buf_.data() + pos_, k, out);
      pos_ += k;
      out += k;
      n -= k;
    }
    return true;
  }
  bool skip(long n) {
    std::uint8_t scratch[256];
    while (n > 0) {
      const long k = std::min<long>(n, sizeof scratch);
      if (!read(scratch, static_cast<std::size_t>(k))) return false;
      n -= k;
    }
    return true;
  }

 private:
  // A short read still counts as success; only a read of no bytes ends the data.
  bool refill() {
    len_ = std::fread(buf_.data(), 1, buf_.size(), in_);
    pos_ = 0;
    return len_ > 0;
  }
  std::FILE* in_;
  std::array<std::uint8_t, 1 << 16> buf_{};
  std::size_t pos_ = 0, len_ = 0;
};

// Each run-length type is its plain type plus 8, which the reader relies on when it subtracts 8.
enum : std::uint8_t { kMapped = 1, kColour = 2, kGrey = 3, kRleMapped = 9, kRleColour = 10, kRleGrey = 11 };

// 5-bit channel to 8 bits, the top bits repeated below so 31 becomes 255.
std::uint16_t expand5(unsigned v) {
  // For example 16 gives 128 | 4 = 132, and 0 stays 0.
  return static_cast<std::uint16_t>((v << 3) | (v >> 2));
}

// One stored value (pixel or colour-map entry) of `bits` bits to red,
// green, blue; the bytes are in file order (blue first).
void colour_of(const std::uint8_t* p, int bits, std::uint16_t* rgb) {
  if (bits == 15 || bits == 16) {
    // Two bytes, low first, hold red in bits 10..14, green in 5..9 and blue in 0..4; bit 15 is
    // ignored.
    const unsigned v = p[0] | (p[1] << 8);
    rgb[0] = expand5((v >> 10) & 31);
    rgb[1] = expand5((v >> 5) & 31);
    rgb[2] = expand5(v & 31);
  } else {  // 24 or 32: blue, green, red (, alpha)
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
  }
}

std::string type_text(const formats::TgaHeader& h) {
  return "Targa image type " + std::to_string(h.image_type) + " with " + std::to_string(h.pixel_depth) +
         " bits per pixel";
}

}  // namespace

base::Result<> read_targa_picture(std::FILE* in, long long file_size, PictureSink& sink) {
  using formats::kTgaHeaderSize;
  ByteSource src(in);
  std::uint8_t head[kTgaHeaderSize];
  // `file_size` is compared with sizes counted from the header on, so the stream must stand at the
  // header.
  if (file_size < kTgaHeaderSize || !src.read(head, kTgaHeaderSize))
    return base::Error("not an image: too short for a Targa header");
  const formats::TgaHeader h = formats::decode_tga_header(head);
  const int type = h.image_type;
  const bool rle = type >= kRleMapped;
  const int plain = rle ? type - 8 : type;  // the type without run-length coding
  const bool mapped = plain == kMapped;
  const bool grey = plain == kGrey;
  const int bits = h.pixel_depth;
  bool layout_ok = false;
  if (type == kMapped || type == kColour || type == kGrey || type == kRleMapped || type == kRleColour ||
      type == kRleGrey) {
    if (mapped) layout_ok = h.colormap_type == 1 && (bits == 8 || bits == 16);
    if (plain == kColour) layout_ok = bits == 15 || bits == 16 || bits == 24 || bits == 32;
    if (grey) layout_ok = bits == 8 || bits == 16;  // 16: grey and alpha
  } else {
    return base::Error("not a Targa, PNG or Netpbm image");
  }
  if (!layout_ok) return base::Error("unsupported " + type_text(h));
  const long long width = h.width, height = h.height;
  if (width == 0 || height == 0)
    return base::Error("the image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) +
                       ")");

  // The colour map, turned into red, green, blue once.
  const int map_first = h.colormap_spec[0] | (h.colormap_spec[1] << 8);
  const int map_length = h.colormap_spec[2] | (h.colormap_spec[3] << 8);
  const int map_bits = h.colormap_spec[4];
  const int map_entry_bytes = (map_bits + 7) / 8;
  // colour_of reads two or three bytes per entry, so an 8-bit entry would send it past the end of
  // the map. A map that the pixels don't use may have other sizes, as it is only read past.
  if (mapped && !(map_bits == 15 || map_bits == 16 || map_bits == 24 || map_bits == 32))
    return base::Error("unsupported Targa colour map of " + std::to_string(map_bits) + "-bit entries");
  const long long bpp = (bits + 7) / 8;
  const long long pixels = width * height;
  // The fewest bytes the pixels can take: all of them, or one packet of
  // 128 equal pixels (a byte and one value) per 128 pixels.
  const long long least = rle ? (pixels + 127) / 128 * (1 + bpp) : pixels * bpp;
  // For 640 x 480 at 24 bits, `least` is 921600 bytes plain, or 2400 packets * 4 = 9600 run-length
  // coded. Run-length data can pass this test and still end early, which the pixel loop catches.
  const long long extras = formats::tga_extra_bytes(h);
  if (file_size < kTgaHeaderSize + extras + least)
    return base::Error("truncated Targa file: " + std::to_string(file_size) + " bytes cannot hold a " +
                       std::to_string(width) + " x " + std::to_string(height) + " " + type_text(h));
  if (!src.skip(h.id_length)) return base::Error("truncated Targa file");
  std::vector<std::uint16_t> map;
  if (h.colormap_type == 1) {
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(map_length) * map_entry_bytes);
    // Read even when the pixels are not indices, because the pixels start right behind the map.
    if (!src.read(raw.data(), raw.size()))
      return base::Error("truncated Targa file: the colour map is cut short");
    if (mapped) {
      map.resize(static_cast<std::size_t>(map_length) * 3);
      for (int i = 0; i < map_length; ++i) colour_of(raw.data() + i * map_entry_bytes, map_bits, &map[i * 3]);
    }
  }

  const int channels = grey ? 1 : 3;
  const bool top = formats::tga_top_to_bottom(h);
  BASE_TRY(sink.begin(PictureShape{static_cast<int>(width), static_cast<int>(height), channels, 255, top}));

  std::vector<std::uint16_t> row(static_cast<std::size_t>(width * channels));
  // `value` and the packet state live outside both loops so that a run can carry on into the next
  // row.
  std::uint8_t value[4] = {0, 0, 0, 0};
  long long run_left = 0;  // pixels left in the current packet
  bool run = false;        // the packet repeats `value`
  const bool right_first = (h.descriptor & 0x10) != 0;
  const auto truncated = [&](long long r) {
    return base::Error("truncated Targa file: the pixels stop in row " + std::to_string(r + 1) + " of " +
                       std::to_string(height));
  };
  for (long long r = 0; r < height; ++r) {
    for (long long c = 0; c < width; ++c) {
      if (rle) {
        // Packets may run on from one row into the next.
        if (run_left == 0) {
          std::uint8_t packet;
          if (!src.read(&packet, 1)) return truncated(r);
          // The top bit marks a run and the low seven bits hold the count less one: 0x83 repeats
          // one value over 4 pixels, 0x03 is followed by 4 separate values.
          run = (packet & 0x80) != 0;
          run_left = (packet & 0x7F) + 1;
          // A run's value is read once, here; the pixels of a raw packet are each read below.
          if (run && !src.read(value, static_cast<std::size_t>(bpp))) return truncated(r);
        }
        if (!run && !src.read(value, static_cast<std::size_t>(bpp))) return truncated(r);
        --run_left;
      } else if (!src.read(value, static_cast<std::size_t>(bpp))) {
        return truncated(r);
      }
      // Descriptor bit 0x10 means columns are stored right to left; they are mirrored here, so the
      // sink gets rows running left to right.
      const long long x = right_first ? width - 1 - c : c;
      std::uint16_t* out = &row[static_cast<std::size_t>(x * channels)];
      if (grey) {
        // With 16-bit grey the second byte, alpha, has been read but is dropped.
        out[0] = value[0];
      } else if (mapped) {
        // Stored indices count from `map_first`: with 16 there, a stored 20 picks entry 4. The
        // error text adds it back to show the stored number.
        const int index = (bits == 8 ? value[0] : value[0] | (value[1] << 8)) - map_first;
        if (index < 0 || index >= map_length)
          return base::Error("damaged Targa file: colour index " + std::to_string(index + map_first) +
                             " is not in the colour map");
        std::copy_n(&map[static_cast<std::size_t>(index) * 3], 3, out);
      } else {
        colour_of(value, bits, out);
      }
    }
    // In a bottom-up file of 480 rows the first row read is row 479. The buffer is reused for the
    // next row, so its contents hold only until then.
    sink.row(static_cast<int>(top ? r : height - 1 - r), row.data());
  }
  // A failing read may still have delivered enough bytes to finish the picture, so the stream's
  // error flag is checked even after the last row.
  if (std::ferror(in)) return base::Error("read error");
  return {};
}

}  // namespace formats
