#include "formats/png_plain_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "formats/inflate_stream.h"
#include "formats/picture_limits.h"
#include "formats/png_signature.h"
#include "formats/png_unfilter.h"
#include "formats/targa_level_reader.h"

namespace formats {

namespace {

constexpr std::uint32_t kIhdr = 0x49484452, kPlte = 0x504C5445, kIdat = 0x49444154, kIend = 0x49454E44;
// Compressed bytes read at a time.
constexpr std::size_t kPiece = std::size_t{1} << 16;
// After the last row, the bytes looked at for the end of the image data
// before reading stops (as the libpng reader does).
constexpr std::size_t kLookAfterRows = 1024;
// The most deflate can expand, with slack (as the other readers count).
constexpr double kMaxInflateRatio = 1100.0;

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

base::Error damaged(const std::string& why) {
  return base::Error("damaged or truncated PNG file: " + why);
}

bool is_letter(unsigned c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A chunk's type as libpng names it: letters as they are, other bytes in hex.
std::string chunk_name(std::uint32_t type) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (int k = 0; k < 4; ++k) {
    const unsigned c = (type >> (24 - 8 * k)) & 0xffu;
    if (is_letter(c))
      s += static_cast<char>(c);
    else
      s += std::string("[") + kHex[c >> 4] + kHex[c & 15] + "]";
  }
  return s;
}

struct Header {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colour = 0;
  bool interlaced = false;
  int file_channels() const { return colour == 0 || colour == 3 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : 4; }
  int channels() const { return colour == 0 || colour == 4 ? 1 : 3; }  // alpha dropped, palettes made RGB
  int bits_per_pixel() const { return file_channels() * depth; }
  std::size_t filter_bytes() const { return static_cast<std::size_t>(std::max(1, bits_per_pixel() / 8)); }
  std::size_t row_bytes(std::uint32_t w) const {
    return (static_cast<std::size_t>(w) * static_cast<std::size_t>(bits_per_pixel()) + 7) / 8;
  }
  bool sixteen() const { return depth == 16; }
};

bool valid_depth(int colour, int depth) {
  switch (colour) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// The file's bytes, with the image data's zlib stream across its IDAT
// chunks inflated on request.
class PngFile {
 public:
  explicit PngFile(std::FILE* in) : in_(in), piece_(kPiece) {}

  base::Result<> read(void* to, std::size_t n) {
    BASE_TRY(count(n));
    if (std::fread(to, 1, n, in_) != n) return damaged("Read Error");
    return {};
  }
  // The next chunk's length and type.
  base::Result<> next_chunk(std::uint32_t& length, std::uint32_t& type) {
    std::uint8_t h[8];
    BASE_TRY(read(h, 8));
    length = be32(h);
    type = be32(h + 4);
    if (length > 0x7FFFFFFFu) return damaged("PNG unsigned integer out of range");
    for (int k = 4; k < 8; ++k)
      if (!is_letter(h[k])) return damaged(chunk_name(type) + ": invalid chunk type");
    crc_ = static_cast<std::uint32_t>(crc32(0, h + 4, 4));
    return {};
  }
  base::Result<> read_checked(std::uint8_t* to, std::size_t n) {
    BASE_TRY(read(to, n));
    if (n > 0)
      crc_ = static_cast<std::uint32_t>(crc32(crc_, to, static_cast<uInt>(n)));  // (null: zlib's start)
    return {};
  }
  base::Result<> check_crc(std::uint32_t type) {
    std::uint8_t c[4];
    BASE_TRY(read(c, 4));
    if (be32(c) != crc_) return damaged(chunk_name(type) + ": CRC error");
    return {};
  }
  // A chunk's data read through and its CRC checked.
  base::Result<> read_through(std::uint32_t type, std::uint32_t n) {
    while (n > 0) {
      const std::size_t k = std::min<std::size_t>(n, piece_.size());
      BASE_TRY(read_checked(piece_.data(), k));
      n -= static_cast<std::uint32_t>(k);
    }
    return check_crc(type);
  }
  base::Result<> skip(std::uint32_t n) {
    BASE_TRY(count(std::size_t{n} + 4));
    if (std::fseek(in_, static_cast<long>(n) + 4, SEEK_CUR) != 0) return damaged("Read Error");
    return {};
  }

  // The image data from the first IDAT chunk, `length` bytes long, whose
  // header was just read.
  void start_image_data(std::uint32_t length) { chunk_left_ = length; }

  // Exactly n inflated bytes into `out`.
  base::Result<> inflate(std::uint8_t* out, std::size_t n) {
    if (!header_read_) BASE_TRY(zlib_header());
    const std::uint8_t* const start = out;
    bool stalled = false;
    while (n > 0) {
      if (inflater_.ended()) {
        // Short of the rows: zlib's check of what came says first.
        adler_ = static_cast<std::uint32_t>(adler32(adler_, start, static_cast<uInt>(out - start)));
        BASE_TRY(check_trailer());
        return damaged("Not enough image data");
      }
      // As libpng does, the next piece is fetched (and a chunk read whole
      // checked) once the last is all used; the inflater may still hold a
      // match or a few bits of it.
      if ((all_taken() || stalled) && !done_) {
        bool more = false;
        BASE_TRY(more_input(more));
      }
      const std::size_t room = n;
      if (inflater_.run(in_at_, in_left_, out, n) == InflateStream::Status::kBad)
        return damaged(std::string("IDAT: ") + inflater_.error());
      stalled = n == room && in_left_ == 0 && !inflater_.ended();  // what it holds is not enough
      if (stalled && done_) return damaged("Not enough image data");
    }
    adler_ = static_cast<std::uint32_t>(adler32(adler_, start, static_cast<uInt>(out - start)));
    return {};
  }

  // After the last row: the stream's end and its checksum, then the
  // chunks to IEND, as far as a look past the rows reaches; data beyond
  // the rows ends the reading.
  base::Result<> finish() {
    counting_ = true;
    base::Result<> r = look_past_rows();
    if (!r && stopped_) return {};  // the rows are all in
    return r;
  }

 private:
  // Bytes read after the rows, up to the look's end: there reading stops.
  base::Result<> count(std::size_t n) {
    if (!counting_) return {};
    read_after_rows_ += n;
    if (read_after_rows_ <= kLookAfterRows) return {};
    stopped_ = true;
    return base::Error("stopped after the rows");
  }

  base::Result<> look_past_rows() {
    std::uint8_t scratch[64];
    for (bool stalled = false; !inflater_.ended();) {
      if ((all_taken() || stalled) && !done_) {
        bool more = false;
        BASE_TRY(more_input(more));
      }
      std::uint8_t* out = scratch;
      std::size_t room = sizeof scratch;
      if (inflater_.run(in_at_, in_left_, out, room) == InflateStream::Status::kBad)
        return damaged(std::string("IDAT: ") + inflater_.error());
      if (out != scratch) return rest_of_file();  // more data than rows: not decoded
      stalled = in_left_ == 0 && !inflater_.ended();
      if (stalled && done_) return damaged("Not enough image data");
    }
    BASE_TRY(check_trailer());
    return rest_of_file();
  }

  bool looked_out() const { return read_after_rows_ > kLookAfterRows; }
  // Whether the piece of image data has been used up: whole bytes the
  // inflater holds are not yet used (zlib would not have taken them).
  bool all_taken() const { return in_left_ == 0 && inflater_.held_bit_count() < 8; }

  base::Result<> check_trailer() {
    const auto more = [&](bool& got) -> base::Result<> {
      got = false;
      if (looked_out()) return {};
      BASE_TRY(more_input(got));
      if (!got && !looked_out()) return damaged("Not enough image data");
      return {};
    };
    std::uint8_t trailer[4];
    std::size_t have = 0;
    std::uint64_t bits = inflater_.held_bits() >> (inflater_.held_bit_count() % 8);
    for (int k = 0; k < inflater_.held_bit_count() / 8 && have < 4; ++k, bits >>= 8)
      trailer[have++] = static_cast<std::uint8_t>(bits);
    inflater_.drop_held();
    while (have < 4) {
      if (in_left_ == 0) {
        bool got = false;
        BASE_TRY(more(got));
        if (!got) return {};
      }
      trailer[have++] = *in_at_++;
      --in_left_;
    }
    if (be32(trailer) != adler_) return damaged("IDAT: incorrect data check");
    return {};
  }

  // The rest of the image data's chunks, then the others up to IEND.
  base::Result<> rest_of_file() {
    for (bool got = true; got;) {
      in_left_ = 0;
      if (looked_out()) return {};
      BASE_TRY(more_input(got));
    }
    for (std::uint32_t type = next_type_; type != kIend;) {
      if (looked_out()) return {};
      // What follows the picture changes no depth: critical chunks are
      // only checked, ancillary ones skipped.
      if ((type & 0x20000000u) == 0)
        BASE_TRY(read_through(type, next_length_));
      else
        BASE_TRY(skip(next_length_));
      BASE_TRY(next_chunk(next_length_, type));
    }
    if (next_length_ > kLookAfterRows) return {};
    std::vector<std::uint8_t> end(next_length_);
    BASE_TRY(read_checked(end.data(), end.size()));
    return check_crc(kIend);
  }

  base::Result<> zlib_header() {
    std::uint8_t h[2];
    for (std::uint8_t& b : h) {
      if (in_left_ == 0) {
        bool more = false;
        BASE_TRY(more_input(more));
        if (!more) return damaged("Not enough image data");
      }
      b = *in_at_++;
      --in_left_;
    }
    header_read_ = true;
    if ((h[0] >> 4) > 7) return damaged("IDAT: invalid window size (libpng)");  // libpng's own look
    if (((h[0] << 8) | h[1]) % 31 != 0) return damaged("IDAT: incorrect header check");
    if ((h[0] & 0x0F) != 8) return damaged("IDAT: unknown compression method");
    if ((h[1] & 0x20) != 0) return damaged("IDAT: need dictionary");
    return {};
  }

  // The next piece of image data; `more` false when the chunks after it
  // hold no more.
  base::Result<> more_input(bool& more) {
    more = false;
    while (chunk_left_ == 0) {
      if (done_) return {};
      BASE_TRY(check_crc(kIdat));
      std::uint32_t length = 0, type = 0;
      BASE_TRY(next_chunk(length, type));
      if (type != kIdat) {
        done_ = true;
        next_type_ = type;
        next_length_ = length;
        return {};
      }
      chunk_left_ = length;
    }
    const std::size_t n = std::min<std::size_t>(chunk_left_, piece_.size());
    BASE_TRY(read_checked(piece_.data(), n));
    chunk_left_ -= static_cast<std::uint32_t>(n);
    in_at_ = piece_.data();
    in_left_ = n;
    more = true;
    return {};
  }

  std::FILE* in_;
  std::vector<std::uint8_t> piece_;
  const std::uint8_t* in_at_ = nullptr;
  std::size_t in_left_ = 0;
  std::uint32_t chunk_left_ = 0, crc_ = 0, adler_ = 1;
  std::uint32_t next_type_ = 0, next_length_ = 0;  // the chunk after the image data
  bool done_ = false, header_read_ = false, counting_ = false, stopped_ = false;
  std::size_t read_after_rows_ = 0;
  InflateStream inflater_;
};

struct Palette {
  std::array<std::uint8_t, 256 * 3> rgb{};
  int entries = 0;
};

// The header and the chunks up to the image data, checked as libpng checks them.
base::Result<> read_up_to_image_data(PngFile& f, Header& h, Palette& palette) {
  std::uint8_t signature[8];
  BASE_TRY(f.read(signature, 8));
  if (!starts_as_png(signature, 8))
    return damaged(std::memcmp(signature, kPngSignature, 4) == 0 ? "PNG file corrupted by ASCII conversion"
                                                                 : "Not a PNG file");
  std::uint32_t length = 0, type = 0;
  bool have_header = false;
  // Chunks before the header are taken as any other, as libpng does.
  const auto header_first = [&](std::uint32_t t) {
    return damaged(chunk_name(t) + ": Missing IHDR before " + chunk_name(t));
  };
  for (;;) {
    BASE_TRY(f.next_chunk(length, type));
    if (type == kIhdr) {
      if (have_header) return damaged("IHDR: out of place");
      if (length != 13) return damaged("IHDR: invalid");
      std::uint8_t d[13];
      BASE_TRY(f.read_checked(d, 13));
      BASE_TRY(f.check_crc(kIhdr));
      h.width = be32(d);
      h.height = be32(d + 4);
      h.depth = d[8];
      h.colour = d[9];
      h.interlaced = d[12] == 1;
      if (h.width > kMaxPictureSide || h.height > kMaxPictureSide) return base::Error(picture_too_large());
      if (h.width == 0 || h.height == 0 || !valid_depth(h.colour, h.depth) || d[10] != 0 || d[11] != 0 ||
          d[12] > 1)
        return damaged("Invalid IHDR data");
      have_header = true;
      continue;
    }
    if (type == kIdat) {
      if (!have_header) return header_first(type);
      break;
    }
    if (type == kIend) return have_header ? damaged("Not enough image data") : header_first(type);
    if (type == kPlte) {
      if (!have_header) return header_first(type);
      if (palette.entries != 0) return damaged("PLTE: duplicate");
      if (length % 3 != 0 || length == 0 || length > 256 * 3) {
        BASE_TRY(f.read_through(type, length));
        return damaged("PLTE: invalid");
      }
      BASE_TRY(f.read_checked(palette.rgb.data(), length));
      BASE_TRY(f.check_crc(kPlte));
      palette.entries = static_cast<int>(length / 3);
      continue;
    }
    if ((type & 0x20000000u) == 0) {
      BASE_TRY(f.read_through(type, length));
      return damaged(chunk_name(type) + ": unhandled critical chunk");
    }
    BASE_TRY(f.skip(length));  // ancillary chunks change no depth
  }
  if (h.colour == 3 && palette.entries == 0) return damaged("IDAT: Missing PLTE before IDAT");
  f.start_image_data(length);
  return {};
}

// One unfiltered row of `w` pixels as samples: lower depths scaled to
// 8 bits, palette indices made RGB (black beyond the palette), alpha dropped.
void to_samples(const Header& h, const Palette& palette, const std::uint8_t* row, std::uint32_t w,
                std::uint16_t* out) {
  if (h.depth < 8) {
    const int mask = (1 << h.depth) - 1, scale = 255 / mask;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(h.depth);
      const int v = (row[bit / 8] >> (8 - h.depth - static_cast<int>(bit % 8))) & mask;
      if (h.colour == 3) {
        const bool in = v < palette.entries;
        for (int c = 0; c < 3; ++c)
          *out++ = in ? palette.rgb[static_cast<std::size_t>(v) * 3 + static_cast<std::size_t>(c)] : 0;
      } else {
        *out++ = static_cast<std::uint16_t>(v * scale);
      }
    }
    return;
  }
  const std::size_t bpp = h.filter_bytes();
  const int channels = h.channels();
  for (std::uint32_t x = 0; x < w; ++x, row += bpp) {
    if (h.colour == 3) {
      const bool in = row[0] < palette.entries;
      for (int c = 0; c < 3; ++c)
        *out++ = in ? palette.rgb[std::size_t{row[0]} * 3 + static_cast<std::size_t>(c)] : 0;
    } else if (h.sixteen()) {
      for (int c = 0; c < channels; ++c)
        *out++ = static_cast<std::uint16_t>((row[2 * c] << 8) | row[2 * c + 1]);
    } else {
      for (int c = 0; c < channels; ++c) *out++ = row[c];
    }
  }
}

struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Rows of the picture: those above `rows_wanted` handed to `sink`
// (rows below it are not decoded, unless the passes of an interlaced
// file run on below); the end of the image data checked when every row was.
base::Result<> read_rows(PngFile& f, const Header& h, const Palette& palette, PictureSink& sink,
                         std::uint32_t rows_wanted) {
  const std::size_t samples_a_row =
      static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.channels());
  std::vector<std::uint8_t> row(h.row_bytes(h.width) + 1), prior(h.row_bytes(h.width));
  std::vector<std::uint16_t> samples(samples_a_row);
  const auto next_row = [&](std::uint32_t w, bool first) -> base::Result<> {
    const std::size_t n = h.row_bytes(w);
    if (first) std::fill(prior.begin(), prior.begin() + static_cast<long>(n), 0);
    BASE_TRY(f.inflate(row.data(), n + 1));
    if (row[0] > 4) return damaged("bad adaptive filter value");
    png_unfilter(row[0], row.data() + 1, prior.data(), 0, n, h.filter_bytes());
    std::memcpy(prior.data(), row.data() + 1, n);
    return {};
  };
  if (!h.interlaced) {
    for (std::uint32_t y = 0; y < rows_wanted; ++y) {
      BASE_TRY(next_row(h.width, y == 0));
      to_samples(h, palette, row.data() + 1, h.width, samples.data());
      sink.row(static_cast<int>(y), samples.data());
    }
    return rows_wanted == h.height ? f.finish() : base::Result<>();
  }
  // The passes fill in the rows that are kept, held until the last.
  std::vector<std::uint16_t> held(samples_a_row * rows_wanted);
  std::vector<std::uint16_t> pass_samples(samples_a_row);
  const auto channels = static_cast<std::size_t>(h.channels());
  for (const Pass& p : kAdam7) {
    if (h.width <= p.x0 || h.height <= p.y0) continue;
    const std::uint32_t w = (h.width - p.x0 + p.dx - 1) / p.dx, rows = (h.height - p.y0 + p.dy - 1) / p.dy;
    for (std::uint32_t r = 0; r < rows; ++r) {
      BASE_TRY(next_row(w, r == 0));
      const std::uint32_t y = p.y0 + r * p.dy;
      if (y >= rows_wanted) continue;
      to_samples(h, palette, row.data() + 1, w, pass_samples.data());
      for (std::uint32_t i = 0; i < w; ++i)
        std::memcpy(&held[y * samples_a_row + (p.x0 + i * p.dx) * channels], &pass_samples[i * channels],
                    channels * sizeof(std::uint16_t));
    }
  }
  for (std::uint32_t y = 0; y < rows_wanted; ++y) sink.row(static_cast<int>(y), &held[y * samples_a_row]);
  return f.finish();
}

// The bytes a row takes once decoded (8- or 16-bit samples).
double decoded_row_bytes(const Header& h) {
  return static_cast<double>(h.width) * h.channels() * (h.sixteen() ? 2 : 1);
}

class LevelSink : public PictureSink {
 public:
  LevelSink(std::int8_t* levels, int area_width) : levels_(levels), area_width_(area_width) {}
  base::Result<> begin(const PictureShape& s) override {
    shape_ = s;
    return {};
  }
  void row(int y, const std::uint16_t* v) override {
    const int shift = shape_.max_value > 255 ? 8 : 0;
    const int columns = std::min(shape_.width, area_width_);
    for (int x = 0; x < columns; ++x) {
      const std::uint16_t* p = v + static_cast<std::ptrdiff_t>(x) * shape_.channels;
      // The Targa reader's weights take the bytes in file order: blue, green, red.
      const int value = shape_.channels >= 3 ? tga_color_value(p[2] >> shift, p[1] >> shift, p[0] >> shift)
                                             : tga_grey_value(p[0] >> shift);
      levels_[static_cast<std::ptrdiff_t>(y) * area_width_ + x] = static_cast<std::int8_t>(tga_level(value));
    }
  }

 private:
  std::int8_t* levels_;
  int area_width_;
  PictureShape shape_;
};

PictureShape shape_of(const Header& h) {
  PictureShape s;
  s.width = static_cast<int>(h.width);
  s.height = static_cast<int>(h.height);
  s.channels = h.channels();
  s.max_value = h.sixteen() ? 65535 : 255;
  s.top_down = true;
  return s;
}

}  // namespace

base::Result<> read_png_plain(std::FILE* in, long long file_size, PictureSink& sink) {
  PngFile f(in);
  Header h;
  Palette palette;
  BASE_TRY(read_up_to_image_data(f, h, palette));
  if (h.interlaced && static_cast<long long>(h.width) * h.height > kMaxPicturePixels)
    return base::Error("interlaced pictures are read whole: at most " + std::to_string(kMaxPicturePixels) +
                       " pixels");
  if (h.interlaced && file_size >= 0 &&
      decoded_row_bytes(h) * h.height > static_cast<double>(file_size) * kMaxInflateRatio)
    return damaged(std::to_string(file_size) + " bytes cannot hold a " + std::to_string(h.width) + " x " +
                   std::to_string(h.height) + " picture");
  BASE_TRY(sink.begin(shape_of(h)));
  return read_rows(f, h, palette, sink, h.height);
}

base::Result<> read_png_plain_levels(std::FILE* in, long long file_size, std::int8_t* levels, int area_width,
                                     int area_height) {
  PngFile f(in);
  Header h;
  Palette palette;
  BASE_TRY(read_up_to_image_data(f, h, palette));
  const std::uint32_t used = std::min(h.height, static_cast<std::uint32_t>(area_height));
  const double row_bytes = static_cast<double>(h.width) * h.channels();
  if (h.interlaced && file_size >= 0 &&
      row_bytes * (used + 1) > static_cast<double>(file_size) * kMaxInflateRatio)
    return damaged("its image data cannot hold so large an interlaced picture");
  LevelSink sink(levels, area_width);
  BASE_TRY(sink.begin(shape_of(h)));
  return read_rows(f, h, palette, sink, used);
}

}  // namespace formats
