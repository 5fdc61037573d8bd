#include "formats/png_fast_reader.h"

#ifdef TESSARO_HAVE_ISAL

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "base/huge_pages.h"
#include "base/wait_counter.h"
#include "formats/isal_library.h"
#include "formats/picture_limits.h"
#include "formats/png_bounds.h"
#include "formats/png_unfilter.h"

namespace formats {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Compressed bytes read from the file at a time.
constexpr std::size_t kInputPiece = std::size_t{1} << 17;

constexpr std::uint32_t kIdat = 0x49444154, kIend = 0x49454E44, kPlte = 0x504C5445;

// The image data of a PNG file after its header, chunk by chunk up to
// IEND; each IDAT chunk's checksum is checked once it has been read whole.
class ImageData {
 public:
  ImageData(std::FILE* in, long long file_size) : in_(in), left_in_file_(file_size - 33) {}

  // Up to `room` more bytes into `buf`. 0 at the end (IEND read) or on a
  // fault (then error() says which).
  std::size_t read(std::uint8_t* buf, std::size_t room) {
    while (chunk_left_ == 0) {
      if (done_ || !error_.empty() || !next_chunk()) return 0;
    }
    const std::size_t n = std::min<std::size_t>(room, chunk_left_);
    if (std::fread(buf, 1, n, in_) != n) return truncated();
    crc_ = isal_library().crc32(crc_, buf, n);
    chunk_left_ -= static_cast<std::uint32_t>(n);
    if (chunk_left_ == 0 && !check_crc()) return 0;
    return n;
  }
  const std::string& error() const { return error_; }

 private:
  std::size_t truncated() {
    error_ = "damaged or truncated PNG file: it ends before its image data does";
    return 0;
  }

  // To the next IDAT chunk with data, or IEND; other chunks are skipped.
  bool next_chunk() {
    std::uint8_t chunk[8];
    if (left_in_file_ < 12 || std::fread(chunk, 1, 8, in_) != 8) return truncated();
    const std::uint32_t length = be32(chunk), type = be32(chunk + 4);
    left_in_file_ -= 12;
    if (length > 0x7FFFFFFF || length > left_in_file_) return truncated();
    left_in_file_ -= length;
    if (type == kIend) {
      std::uint8_t crc[4];
      if (length != 0 || std::fread(crc, 1, 4, in_) != 4) return truncated();
      done_ = true;
      return false;
    }
    if (type == kIdat) {
      crc_ = isal_library().crc32(0, chunk + 4, 4);
      chunk_left_ = length;
      if (length == 0) return check_crc();
      return true;
    }
    // Critical chunks other than the palette are unknown to PNG readers.
    if (!(chunk[4] & 0x20) && type != kPlte) {
      error_ = "damaged PNG file: an unknown critical chunk";
      return false;
    }
    return skip(static_cast<long>(length) + 4);  // ancillary chunks are not used
  }

  // The checksum after an IDAT chunk read whole.
  bool check_crc() {
    std::uint8_t crc[4];
    if (std::fread(crc, 1, 4, in_) != 4) return truncated();
    if (crc_ != be32(crc)) {
      error_ = "damaged PNG file: a checksum of its image data does not match";
      return false;
    }
    return true;
  }

  bool skip(long bytes) {
    if (std::fseek(in_, bytes, SEEK_CUR) != 0) return truncated();
    return true;
  }

  std::FILE* in_;
  long long left_in_file_;  // after the signature and IHDR: bytes not yet taken by a chunk
  std::uint32_t chunk_left_ = 0, crc_ = 0;
  bool done_ = false;
  std::string error_;
};

// The zlib stream of the image data, inflated on request. ISA-L inflates
// the raw deflate data only: the Adler-32 of the rows is summed by the
// thread that undoes their filters, which leaves the inflater (the longest
// chain of a big PNG) that much less to do.
class Inflater {
 public:
  explicit Inflater(ImageData& data)
      : data_(data), in_(new std::uint8_t[kInputPiece]), state_(new inflate_state) {
    isal_library().inflate_init(state_.get());
    state_->crc_flag = ISAL_DEFLATE;
  }

  // Exactly n bytes into out; false (and error()) when the stream cannot give them.
  bool fill(std::uint8_t* out, std::size_t n) {
    if (!header_read_ && !read_header()) return false;
    inflate_state& s = *state_;
    s.next_out = out;
    s.avail_out = static_cast<std::uint32_t>(n);
    while (s.avail_out > 0) {
      if (s.block_state == ISAL_BLOCK_FINISH) return fail(kShort);
      if (!step()) return false;
    }
    return true;
  }

  // After the last row: the deflate data should end here. Gives the
  // Adler-32 the stream ends with, or sets `surplus` when more data
  // follows the rows (other readers pass it with a warning at most):
  // reading stops at the rows' end, and the sum, which counts the
  // surplus too, goes unchecked.
  bool finish_stream(std::uint32_t& adler, bool& surplus) {
    surplus = false;
    if (!header_read_ && !read_header()) return false;
    inflate_state& s = *state_;
    std::uint8_t extra[64];
    while (s.block_state != ISAL_BLOCK_FINISH) {
      s.next_out = extra;
      s.avail_out = sizeof extra;
      if (!step()) return false;
      if (s.avail_out != sizeof extra) {
        surplus = true;
        return true;
      }
    }
    // The inflater holds the bytes it read ahead as bits: the trailer
    // starts at the next whole byte of them.
    std::uint8_t trailer[4];
    std::size_t have = 0;
    std::uint64_t bits = s.read_in >> (s.read_in_length % 8);
    for (int k = 0; k < s.read_in_length / 8 && have < 4; ++k, bits >>= 8)
      trailer[have++] = static_cast<std::uint8_t>(bits);
    s.read_in = 0;
    s.read_in_length = 0;
    if (!take(trailer + have, 4 - have)) return false;
    adler = be32(trailer);
    return true;
  }

  // The bytes after the stream's end are not image data; the file's
  // chunks must still run on whole to IEND.
  bool finish_chunks() {
    while (data_.read(in_.get(), kInputPiece) > 0) {
    }
    if (!data_.error().empty()) return fail(data_.error().c_str());
    return true;
  }

  bool fail_checksum() { return fail(kBad); }
  const std::string& error() const { return error_; }

 private:
  static constexpr const char* kBad = "damaged PNG file: its image data cannot be decompressed";
  static constexpr const char* kShort = "damaged or truncated PNG file: its image data stops short";

  // The zlib header: deflate, a window of at most 32 kB, no preset
  // dictionary, and its check bits right.
  bool read_header() {
    std::uint8_t h[2];
    if (!take(h, 2)) return false;
    header_read_ = true;
    if ((h[0] & 0x0F) != 8 || (h[0] >> 4) > 7 || (h[1] & 0x20) != 0 || ((h[0] << 8) | h[1]) % 31 != 0)
      return fail(kBad);
    state_->hist_bits = static_cast<std::uint32_t>((h[0] >> 4) + 8);
    return true;
  }

  // n bytes of the compressed data itself, past the inflater.
  bool take(std::uint8_t* out, std::size_t n) {
    inflate_state& s = *state_;
    while (n > 0) {
      if (s.avail_in == 0) {
        const std::size_t got = data_.read(in_.get(), kInputPiece);
        if (got == 0) return fail(data_.error().empty() ? kShort : data_.error().c_str());
        s.next_in = in_.get();
        s.avail_in = static_cast<std::uint32_t>(got);
      }
      const std::size_t k = std::min<std::size_t>(n, s.avail_in);
      std::memcpy(out, s.next_in, k);
      s.next_in += k;
      s.avail_in -= static_cast<std::uint32_t>(k);
      out += k;
      n -= k;
    }
    return true;
  }

  // One call of the inflater; more input when it could not go on without.
  // (Inflating comes first: it may hold output back from input it took.)
  bool step() {
    inflate_state& s = *state_;
    const std::uint32_t in = s.avail_in, out = s.avail_out;
    if (isal_library().inflate(&s) != ISAL_DECOMP_OK) return fail(kBad);
    if (s.avail_in != in || s.avail_out != out || s.block_state == ISAL_BLOCK_FINISH) return true;
    if (s.avail_in > 0) return fail(kBad);
    const std::size_t n = data_.read(in_.get(), kInputPiece);
    if (n == 0) return fail(data_.error().empty() ? kShort : data_.error().c_str());
    s.next_in = in_.get();
    s.avail_in = static_cast<std::uint32_t>(n);
    return true;
  }
  bool fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
  }

  ImageData& data_;
  std::unique_ptr<std::uint8_t[]> in_;
  std::unique_ptr<inflate_state> state_;
  bool header_read_ = false;
  std::string error_;
};

// The samples of one unfiltered row: big-endian 16-bit or 8-bit, alpha dropped.
void to_samples(const std::uint8_t* p, std::uint32_t width, int depth, int file_channels, int channels,
                std::size_t bpp, std::uint16_t* out) {
  if (depth == 16 && file_channels == 1) {  // the usual depth map: bytes swapped
    png_be16_samples(p, 0, width, out);
    return;
  }
  for (std::uint32_t x = 0; x < width; ++x, p += bpp)
    for (int c = 0; c < channels; ++c)
      *out++ = depth == 16 ? static_cast<std::uint16_t>((p[2 * c] << 8) | p[2 * c + 1]) : p[c];
}

struct Layout {
  std::uint32_t width, height;
  int depth, file_channels, channels;
  std::size_t bpp, row_bytes, stride;  // stride: the filter byte and the row
};

// Undoes the filters of rows y..y+n-1, which are in the ring with the row
// above them, and hands them over, summing the Adler-32 of the stream as
// it goes. Runs of Paeth rows (the filter most rows of a depth map get)
// are undone several rows at once.
class RowUndoer {
 public:
  RowUndoer(const Layout& l, PictureSink& sink, std::uint8_t* ring, std::uint32_t slots)
      : l_(l),
        sink_(sink),
        ring_(ring),
        slots_(slots),
        at_once_(png_paeth_rows_at_once(l.bpp)),
        zeros_(l.row_bytes, 0),
        samples_(static_cast<std::size_t>(l.width) * l.channels) {}

  // The Adler-32 of the rows handed over so far, filter bytes and all.
  std::uint32_t adler() const { return adler_; }

  // The most rows undone at once: worth waiting for that many.
  std::uint32_t at_once() const { return static_cast<std::uint32_t>(at_once_); }

  // `more`: rows after these will come, so a run of Paeth rows cut short
  // by the end of these is left for the next call, which sets `done`.
  base::Result<> undo(std::uint64_t y, std::uint64_t n, bool more, std::uint64_t& done) {
    for (std::uint64_t i = y; i < y + n; ++i)
      if (row(i)[0] > 4)
        return base::Error("damaged PNG file: unknown filter type " + std::to_string(row(i)[0]));
    done = 0;
    for (std::uint64_t i = y; i < y + n;) {
      std::uint64_t run = 1;
      if (row(i)[0] == 4)
        while (run < static_cast<std::uint64_t>(at_once_) && i + run < y + n && row(i + run)[0] == 4) ++run;
      if (more && run < static_cast<std::uint64_t>(at_once_) && i + run == y + n && row(i)[0] == 4) break;
      // A run cut short by another filter still goes several rows at once
      // where the narrower code takes half as many.
      if (run != static_cast<std::uint64_t>(at_once_))
        run = at_once_ >= 4 && run >= static_cast<std::uint64_t>(at_once_ / 2) ? at_once_ / 2 : 1;
      for (std::uint64_t k = 0; k < run; ++k) adler_ = isal_library().adler32(adler_, row(i + k), l_.stride);
      if (run > 1) {
        std::uint8_t* rows[16];
        std::uint16_t* targets[16] = {};
        for (std::uint64_t k = 0; k < run; ++k) rows[k] = row(i + k) + 1;
        // 16-bit grey samples are the bytes swapped: made by the Paeth
        // code in the receiver's own rows while the bytes are at hand.
        const bool swapped = l_.depth == 16 && l_.file_channels == 1;
        if (swapped)
          for (std::uint64_t k = 0; k < run; ++k) targets[k] = sink_.row_target(static_cast<int>(i + k));
        png_unpaeth_rows(rows, static_cast<int>(run), prior(i), l_.row_bytes, l_.bpp,
                         swapped ? targets : nullptr);
        for (std::uint64_t k = 0; k < run; ++k, ++i) {
          if (!swapped) targets[k] = sink_.row_target(static_cast<int>(i));
          hand_over(i, targets[k], !swapped || !targets[k]);
        }
      } else {
        png_unfilter(row(i)[0], row(i) + 1, prior(i), 0, l_.row_bytes, l_.bpp);
        hand_over(i, sink_.row_target(static_cast<int>(i)), true);
        ++i;
      }
      done = i - y;
    }
    return {};
  }

 private:
  // Row i's samples to the receiver: in `target` when it gave one, made
  // there (or in this undoer's own row) unless `make` is false.
  void hand_over(std::uint64_t i, std::uint16_t* target, bool make) {
    std::uint16_t* out = target ? target : samples_.data();
    if (make) to_samples(row(i) + 1, l_.width, l_.depth, l_.file_channels, l_.channels, l_.bpp, out);
    sink_.row(static_cast<int>(i), out);
  }
  std::uint8_t* row(std::uint64_t y) const { return ring_ + (y % slots_) * l_.stride; }
  const std::uint8_t* prior(std::uint64_t y) const { return y == 0 ? zeros_.data() : row(y - 1) + 1; }

  const Layout& l_;
  PictureSink& sink_;
  std::uint8_t* ring_;
  std::uint32_t slots_;
  int at_once_;
  std::vector<std::uint8_t> zeros_;
  std::vector<std::uint16_t> samples_;
  std::uint32_t adler_ = 1;
};

// Rows inflated at a time: some 256 kB, which stays in the core's cache.
std::uint32_t piece_rows(const Layout& l) {
  return std::clamp<std::uint32_t>(static_cast<std::uint32_t>((std::size_t{1} << 18) / l.stride), 4, 64);
}

// One thread: inflate a piece of rows, undo and hand them over, again.
base::Result<> rows_on_one_thread(const Layout& l, Inflater& inflater, PictureSink& sink) {
  // Room for a piece, the row above it and a run of Paeth rows held over.
  const std::uint32_t piece = piece_rows(l), slots = piece + 16;
  const base::HugeArray<std::uint8_t> ring =
      base::make_huge_array<std::uint8_t>(std::size_t{slots} * l.stride);
  RowUndoer undoer(l, sink, ring.get(), slots);
  std::uint64_t undone = 0;  // rows before it handed over
  for (std::uint64_t y = 0; undone < l.height;) {
    // Rows y.. go after those still held and the row above them.
    const std::uint64_t slot = y % slots, held = y - undone;
    const std::uint64_t n = std::min<std::uint64_t>({piece, slots - slot, l.height - y, slots - 1 - held});
    if (!inflater.fill(ring.get() + slot * l.stride, n * l.stride)) return base::Error(inflater.error());
    y += n;
    std::uint64_t done = 0;
    BASE_TRY(undoer.undo(undone, y - undone, y < l.height, done));
    undone += done;
  }
  std::uint32_t adler = 0;
  bool surplus = false;
  if (!inflater.finish_stream(adler, surplus)) return base::Error(inflater.error());
  if (!surplus && ((adler != undoer.adler() && !inflater.fail_checksum()) || !inflater.finish_chunks()))
    return base::Error(inflater.error());
  return {};
}

// Two threads: this one inflates into a ring of rows while the other
// undoes the filters and hands the rows over.
base::Result<> rows_on_two_threads(const Layout& l, Inflater& inflater, PictureSink& sink) {
  // Room for the piece being undone, the one being inflated and more:
  // the threads hand over whole pieces, and rarely wait for each other
  // (eight pieces, one huge page: in interleaved runs a little faster than
  // four, which left the inflater waiting when the undoer was held up).
  const std::uint32_t piece = piece_rows(l), slots = 8 * piece;
  const base::HugeArray<std::uint8_t> ring =
      base::make_huge_array<std::uint8_t>(std::size_t{slots} * l.stride);
  RowUndoer undoer(l, sink, ring.get(), slots);
  base::WaitCounter inflated;           // rows inflated
  std::atomic<std::uint64_t> given{0};  // the same, never moved by a poke
  base::WaitCounter released;           // rows undone and handed over
  std::atomic<bool> stop{false};
  base::Result<> undone;  // the undoer's failure
  const auto stopped = [&] { return stop.load(std::memory_order_relaxed); };

  std::thread undoing([&] {
    for (std::uint64_t y = 0; y < l.height;) {
      // A whole run for the several-rows Paeth when the picture has it.
      const std::uint64_t wanted = std::min<std::uint64_t>(y + undoer.at_once(), l.height);
      inflated.await([&](std::uint32_t v) { return v >= wanted || stopped(); });
      const std::uint64_t have = given.load(std::memory_order_acquire);  // (a poke moves `inflated`)
      // Stopped by the inflater's failure: the rows it gave are still
      // checked, as on one thread, so that damage found earlier in the
      // file is what is reported whatever the timing.
      const bool halted = stopped();
      if (halted && have <= y) return;
      const std::uint64_t n = std::min<std::uint64_t>(have - y, piece);
      std::uint64_t done = 0;
      if (undone = undoer.undo(y, n, !halted && y + n < l.height, done); !undone) {
        stop.store(true);
        released.poke();
        return;
      }
      y += done;
      released.publish(static_cast<std::uint32_t>(y));
    }
  });

  bool ok = true;
  for (std::uint64_t y = 0; y < l.height;) {
    // Row y goes where row y - slots was: free once the row after that
    // one has been undone too.
    const std::uint64_t done =
        released.await([&](std::uint32_t v) { return std::uint64_t{v} + slots >= y + 2 || stopped(); });
    if (stopped()) break;
    const std::uint64_t free_until = done + slots - 1;
    const std::uint64_t n = std::min<std::uint64_t>({piece, slots - y % slots, l.height - y, free_until - y});
    if (!inflater.fill(ring.get() + (y % slots) * l.stride, n * l.stride)) {
      ok = false;
      break;
    }
    y += n;
    given.store(y, std::memory_order_release);
    inflated.publish(static_cast<std::uint32_t>(y));
  }
  std::uint32_t adler = 0;
  bool surplus = false;
  if (ok && !stopped()) ok = inflater.finish_stream(adler, surplus);
  if (!ok) {
    stop.store(true);
    inflated.poke();
  }
  undoing.join();
  if (!undone) return undone;
  // The sum is the undoer's, complete once it has handed over every row.
  if (!ok ||
      (!surplus && ((adler != undoer.adler() && !inflater.fail_checksum()) || !inflater.finish_chunks())))
    return base::Error(inflater.error());
  return {};
}

}  // namespace

bool png_fast_available() {
  return isal_library().loaded();
}

base::Result<FastPng> read_png_fast(std::FILE* in, long long file_size, PictureSink& sink, int threads) {
  if (!isal_library().loaded()) return FastPng::kNotHandled;
  std::uint8_t head[8 + 8 + 13 + 4];  // signature, IHDR length and type, its data, CRC
  if (std::fread(head, 1, sizeof head, in) != sizeof head || be32(head + 8) != 13 ||
      be32(head + 12) != 0x49484452 /* IHDR */)
    return FastPng::kNotHandled;
  const std::uint8_t* ihdr = head + 16;
  const std::uint32_t width = be32(ihdr), height = be32(ihdr + 4);
  const int depth = ihdr[8], colour = ihdr[9];
  const bool interlaced = ihdr[12] != 0;
  if (isal_library().crc32(0, head + 12, 17) != be32(head + 29) || width == 0 || height == 0 ||
      ihdr[10] != 0 || ihdr[11] != 0 || interlaced || (depth != 8 && depth != 16) ||
      !(colour == 0 || colour == 2 || colour == 4 || colour == 6))
    return FastPng::kNotHandled;  // libpng says what is wrong, or reads what this does not
  if (width > kMaxPictureSide || height > kMaxPictureSide) return base::Error(picture_too_large());

  Layout l{};
  l.width = width;
  l.height = height;
  l.depth = depth;
  l.file_channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : 4;
  l.channels = colour == 0 || colour == 4 ? 1 : 3;  // alpha is dropped
  l.bpp = static_cast<std::size_t>(l.file_channels) * (depth / 8);
  l.row_bytes = width * l.bpp;
  l.stride = l.row_bytes + 1;
  // Compressed data cannot expand beyond deflate's limit: a small file
  // that claims a huge picture is refused before anything is allocated.
  // (In floating point: the product of two 31-bit sides and 8 bytes a
  // pixel does not fit 64 bits.)
  if (static_cast<double>(height) * static_cast<double>(l.stride) >
      static_cast<double>(file_size) * kMaxInflateRatio)
    return base::Error(png_cannot_hold(file_size, width, height));
  PictureShape shape{static_cast<int>(width), static_cast<int>(height), l.channels, 0, true};
  shape.max_value = depth == 16 ? 65535 : 255;
  BASE_TRY(sink.begin(shape));

  ImageData data(in, file_size);
  Inflater inflater(data);
  // Inflating and undoing the filters (and summing the Adler-32) are each
  // one chain from the first row to the last, so two threads are all that
  // helps; the inflater is the longer.
  BASE_TRY(threads >= 2 && height > 1 ? rows_on_two_threads(l, inflater, sink)
                                      : rows_on_one_thread(l, inflater, sink));
  return FastPng::kDone;
}

}  // namespace formats

#else

namespace formats {

bool png_fast_available() {
  return false;
}

base::Result<FastPng> read_png_fast(std::FILE*, long long, PictureSink&, int) {
  return FastPng::kNotHandled;
}

}  // namespace formats

#endif
