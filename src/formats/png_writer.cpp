#include "formats/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "base/safe_write.h"
#include "formats/picture_limits.h"
#include "formats/png_signature.h"
#ifdef TESSARO_HAVE_ISAL
#include "formats/isal_library.h"
#endif

namespace formats {

namespace {

// Bands of about this many bytes of rows: big enough that the window
// each band starts without costs little (under 1 % at level 1), small
// enough that an A4 picture gives every core several.
constexpr std::size_t kBandBytes = std::size_t{1} << 18;

void put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// zlib's lengths are 32-bit: long runs in pieces.
template <class Sum>
std::uint32_t zlib_sum(Sum sum, std::uint32_t s, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const auto k = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
    s = static_cast<std::uint32_t>(sum(s, p, k));
    p += k;
    n -= k;
  }
  return s;
}

std::uint32_t crc_of(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  return zlib_sum(crc32, crc, p, n);
}

// The checksums of the image data: zlib's, or ISA-L's for big pictures,
// which sums several times as fast (the same values); loading it costs
// about as much as summing a few megabytes with zlib.
constexpr std::size_t kIsalSumsFrom = std::size_t{4} << 20;

using SumFn = std::uint32_t (*)(std::uint32_t, const std::uint8_t*, std::size_t);

std::uint32_t adler_of(std::uint32_t adler, const std::uint8_t* p, std::size_t n) {
  return zlib_sum(adler32, adler, p, n);
}

struct Sums {
  SumFn adler = adler_of;
  SumFn crc = crc_of;
};

#ifdef TESSARO_HAVE_ISAL
std::uint32_t isal_adler_of(std::uint32_t adler, const std::uint8_t* p, std::size_t n) {
  return isal_library().adler32(adler, p, n);
}
std::uint32_t isal_crc_of(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  return isal_library().crc32(crc, p, n);
}
#endif

Sums sums_for(std::size_t image_bytes) {
#ifdef TESSARO_HAVE_ISAL
  if (image_bytes >= kIsalSumsFrom && isal_library().loaded()) return {isal_adler_of, isal_crc_of};
#else
  (void)image_bytes;
#endif
  return {};
}

// The zlib header for a level (deflate, 32 kB window, the level's hint).
std::array<std::uint8_t, 2> zlib_header(int level) {
  const unsigned cmf = 0x78, hint = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned flg = hint << 6;
  flg += 31 - (cmf * 256 + flg) % 31;
  return {static_cast<std::uint8_t>(cmf), static_cast<std::uint8_t>(flg)};
}

// One band of rows: their filter bytes and samples, and what they deflate to.
struct Band {
  std::vector<std::uint8_t> raw;
  std::vector<std::uint8_t> out;  // the IDAT chunk's data (the first band's starts with the zlib header)
  std::uint32_t adler = 1;        // of `raw`
  std::uint32_t crc = 0;          // of the chunk type and `out`
  bool first = false;             // the stream's first band: the zlib header
  bool last = false;              // the stream's last band: the final block
  bool done = false, failed = false;
};

// A raw deflate stream of its own for each compressing thread.
class Deflater {
 public:
  Deflater(int level, const Sums& sums) : sums_(sums) {
    ok_ = deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ok_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Deflates the band on its own. A band but the last ends on a byte
  // boundary with an empty stored block, not marked final, so that the
  // next band's blocks simply follow it.
  bool compress(Band& b, int level) {
    if (!ok_ || deflateReset(&z_) != Z_OK) return false;
    b.out.clear();
    if (b.first) {
      const auto h = zlib_header(level);
      b.out.assign(h.begin(), h.end());
    }
    const std::size_t start = b.out.size();
    b.out.resize(start + deflateBound(&z_, static_cast<uLong>(b.raw.size())) + 64);
    z_.next_in = b.raw.data();
    z_.avail_in = static_cast<uInt>(b.raw.size());
    z_.next_out = b.out.data() + start;
    z_.avail_out = static_cast<uInt>(b.out.size() - start);
    const int flush = b.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      const int r = deflate(&z_, flush);
      if (r == Z_STREAM_ERROR) return false;
      if (z_.avail_in == 0 && (b.last ? r == Z_STREAM_END : z_.avail_out > 0)) break;
      const std::size_t used = b.out.size() - z_.avail_out;
      b.out.resize(b.out.size() * 2);
      z_.next_out = b.out.data() + used;
      z_.avail_out = static_cast<uInt>(b.out.size() - used);
    }
    b.out.resize(b.out.size() - z_.avail_out);
    b.adler = sums_.adler(1, b.raw.data(), b.raw.size());
    static const std::uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
    b.crc = sums_.crc(crc_of(0, kIdat, 4), b.out.data(), b.out.size());
    return true;
  }

 private:
  Sums sums_;
  z_stream z_{};
  bool ok_ = false;
};

}  // namespace

class PngWriter::Impl {
 public:
  Impl(const PngLayout& layout, PngByteSink sink, const PngWriteOptions& options)
      : layout_(layout),
        sink_(std::move(sink)),
        options_(options),
        end_row_(options.end_row > 0 ? options.end_row : layout.height),
        rows_given_(options.first_row) {
    const int samples = layout.palette.empty() ? layout.channels : 1;
    row_bytes_ = static_cast<std::size_t>(layout.width) * samples * (layout.bit_depth / 8);
    band_rows_ = static_cast<int>(std::max<std::size_t>(1, kBandBytes / (row_bytes_ + 1)));
    sums_ = sums_for(static_cast<std::size_t>(layout.height) * (row_bytes_ + 1));
    threads_ = std::max(1, options.threads);
    if (threads_ > 1) {
      try {
        for (int i = 0; i < threads_; ++i) workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        // The system gives no more threads (a limit on memory or tasks):
        // the bands go to those there are, the bytes are the same.
        threads_ = std::max(1, static_cast<int>(workers_.size()));
      }
    }
    if (workers_.empty()) {
      threads_ = 1;
      own_ = std::make_unique<Deflater>(options.level, sums_);
    }
  }

  ~Impl() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_workers_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  base::Result<> header() {
    if (options_.first_row != 0 || end_row_ == options_.first_row) return {};  // a later part, or none
    if (!sink_(kPngSignature, sizeof kPngSignature)) return base::Error(base::kWritingFailed);
    std::uint8_t ihdr[13];
    put32(ihdr, static_cast<std::uint32_t>(layout_.width));
    put32(ihdr + 4, static_cast<std::uint32_t>(layout_.height));
    ihdr[8] = static_cast<std::uint8_t>(layout_.bit_depth);
    static const std::uint8_t kColourType[5] = {0, 0, 4, 2, 6};
    ihdr[9] = layout_.palette.empty() ? kColourType[layout_.channels] : 3;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filters, not interlaced
    BASE_TRY(chunk("IHDR", ihdr, sizeof ihdr));
    if (!layout_.palette.empty()) {
      std::vector<std::uint8_t> plte;
      for (const auto& c : layout_.palette) plte.insert(plte.end(), c.begin(), c.end());
      BASE_TRY(chunk("PLTE", plte.data(), plte.size()));
    }
    return {};
  }

  base::Result<> write_rows(const std::uint8_t* rows, int count, std::ptrdiff_t stride) {
    if (failed_) return base::Error(base::kWritingFailed);
    if (count < 0 || count > end_row_ - rows_given_) return base::Error("more rows than the picture has");
    for (int i = 0; i < count; ++i) {
      if (!filling_) {
        filling_ = take_band();
        filling_->first = rows_given_ == 0;
        filling_->raw.clear();
        // Its whole size at once: grown row by row, it would be copied
        // and its memory faulted in several times over.
        filling_->raw.reserve(static_cast<std::size_t>(std::min(band_rows_, end_row_ - rows_given_)) *
                              (row_bytes_ + 1));
      }
      Band& b = *filling_;
      // Filter type 0: stereograms repeat at the separation, which deflate
      // finds in the bytes as they are; the other filters cost time and
      // hardly shrink random dots.
      b.raw.push_back(0);
      const std::uint8_t* row = rows + i * stride;
      b.raw.insert(b.raw.end(), row, row + row_bytes_);
      ++rows_given_;
      const auto band_count = static_cast<std::size_t>(band_rows_);
      if (b.raw.size() == band_count * (row_bytes_ + 1) || rows_given_ == end_row_) {
        b.last = rows_given_ == layout_.height;
        BASE_TRY(submit(std::move(filling_)));
      }
    }
    return {};
  }

  base::Result<> finish() {
    if (failed_) return base::Error(base::kWritingFailed);
    if (rows_given_ != end_row_)
      return base::Error("the picture's rows stop short: " + std::to_string(rows_given_) + " of " +
                         std::to_string(end_row_));
    BASE_TRY(drain(0));
    if (options_.first_row < end_row_ && (options_.first_row > 0 || end_row_ < layout_.height)) {
      // A part: its rows' checksum and length for the joiner.
      std::uint8_t sum[12];
      const std::uint64_t length =
          static_cast<std::uint64_t>(end_row_ - options_.first_row) * (row_bytes_ + 1);
      put32(sum, adler_);
      put32(sum + 4, static_cast<std::uint32_t>(length >> 32));
      put32(sum + 8, static_cast<std::uint32_t>(length));
      BASE_TRY(chunk(kPartChunk, sum, sizeof sum));
    }
    if (end_row_ == layout_.height && options_.first_row < end_row_) BASE_TRY(chunk("IEND", nullptr, 0));
    return {};
  }

 private:
  std::unique_ptr<Band> take_band() {
    if (spare_.empty()) return std::make_unique<Band>();
    std::unique_ptr<Band> b = std::move(spare_.back());
    spare_.pop_back();
    *b = Band{std::move(b->raw), std::move(b->out)};
    return b;
  }

  base::Result<> submit(std::unique_ptr<Band> b) {
    if (threads_ == 1) {
      if (!own_->compress(*b, options_.level)) return fail("the image data cannot be compressed");
      b->done = true;
      {
        const std::lock_guard lock(mutex_);
        order_.push_back(std::move(b));
      }
      return drain(0);
    }
    {
      const std::lock_guard lock(mutex_);
      order_.push_back(std::move(b));
      queue_.push_back(order_.back().get());
    }
    wake_workers_.notify_one();
    // Written as they come, in order; at most two bands a thread in flight.
    return drain(2 * static_cast<std::size_t>(threads_));
  }

  // Writes the finished bands at the front until at most `keep` are left.
  base::Result<> drain(std::size_t keep) {
    for (;;) {
      std::unique_ptr<Band> b;
      {
        std::unique_lock lock(mutex_);
        if (order_.empty()) return {};
        if (order_.size() <= keep && !order_.front()->done) return {};
        band_done_.wait(lock, [&] { return order_.front()->done; });
        b = std::move(order_.front());
        order_.pop_front();
      }
      if (b->failed) return fail("the image data cannot be compressed");
      BASE_TRY(emit(*b));
      spare_.push_back(std::move(b));
    }
  }

  // A band's chunk; the last one carries the stream's Adler-32, the sums
  // of the bands combined in order.
  base::Result<> emit(Band& b) {
    adler_ = b.first ? b.adler
                     : static_cast<std::uint32_t>(
                           adler32_combine(adler_, b.adler, static_cast<z_off_t>(b.raw.size())));
    std::uint32_t crc = b.crc;
    std::uint8_t trailer[4];
    std::size_t extra = 0;
    if (b.last) {
      put32(trailer, adler_);
      crc = crc_of(crc, trailer, 4);
      extra = 4;
    }
    std::uint8_t head[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    put32(head, static_cast<std::uint32_t>(b.out.size() + extra));
    std::uint8_t tail[4];
    put32(tail, crc);
    if (!sink_(head, 8) || !sink_(b.out.data(), b.out.size()) || (extra && !sink_(trailer, 4)) ||
        !sink_(tail, 4))
      return fail(base::kWritingFailed);
    return {};
  }

  base::Result<> chunk(const char* type, const std::uint8_t* data, std::size_t n) {
    std::uint8_t head[8];
    put32(head, static_cast<std::uint32_t>(n));
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<std::uint8_t>(type[i]);
    std::uint8_t tail[4];
    put32(tail, crc_of(crc_of(0, head + 4, 4), data, n));
    if (!sink_(head, 8) || (n > 0 && !sink_(data, n)) || !sink_(tail, 4)) return fail(base::kWritingFailed);
    return {};
  }

  base::Error fail(const char* why) {
    failed_ = true;
    return base::Error(why);
  }

  void work() {
    Deflater deflater(options_.level, sums_);
    for (;;) {
      Band* b = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_workers_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        b = queue_.front();
        queue_.pop_front();
      }
      bool ok = false;
      try {
        ok = deflater.compress(*b, options_.level);
      } catch (const std::bad_alloc&) {
        ok = false;  // reported by the writing thread
      }
      {
        const std::lock_guard lock(mutex_);
        b->failed = !ok;
        b->done = true;
      }
      band_done_.notify_all();
    }
  }

  PngLayout layout_;
  PngByteSink sink_;
  PngWriteOptions options_;
  int end_row_;  // after the last row written
  std::size_t row_bytes_ = 0;
  int band_rows_ = 1;
  Sums sums_;
  int threads_ = 1;
  int rows_given_;
  std::uint32_t adler_ = 1;
  bool failed_ = false;
  std::unique_ptr<Band> filling_;
  std::vector<std::unique_ptr<Band>> spare_;
  std::unique_ptr<Deflater> own_;  // one thread: the caller compresses

  std::mutex mutex_;
  std::condition_variable wake_workers_, band_done_;
  std::deque<std::unique_ptr<Band>> order_;  // bands given and not yet written, in order
  std::deque<Band*> queue_;                  // bands no thread has taken yet
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

PngWriter::PngWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PngWriter::~PngWriter() = default;

base::Result<std::unique_ptr<PngWriter>> PngWriter::start(const PngLayout& layout, PngByteSink sink,
                                                          const PngWriteOptions& options) {
  const bool palette = !layout.palette.empty();
  if (layout.width < 1 || layout.height < 1 || static_cast<std::uint32_t>(layout.width) > kMaxPictureSide ||
      static_cast<std::uint32_t>(layout.height) > kMaxPictureSide)
    return base::Error("a PNG picture must be 1 to " + std::to_string(kMaxPictureSide) +
                       " pixels wide and high");
  if (layout.channels < 1 || layout.channels > 4 || (layout.bit_depth != 8 && layout.bit_depth != 16) ||
      (palette && (layout.channels != 1 || layout.bit_depth != 8 || layout.palette.size() > 256)) ||
      options.level < 1 || options.level > 9)
    return base::Error("no such PNG layout");
  if (options.first_row < 0 || options.end_row < 0 || options.end_row > layout.height ||
      options.first_row > (options.end_row > 0 ? options.end_row : layout.height))
    return base::Error("no such part of the picture");
  auto impl = std::make_unique<Impl>(layout, std::move(sink), options);
  BASE_TRY(impl->header());
  return std::unique_ptr<PngWriter>(new PngWriter(std::move(impl)));
}

base::Result<> PngWriter::write_rows(const std::uint8_t* rows, int count, std::ptrdiff_t stride) {
  return impl_->write_rows(rows, count, stride);
}

base::Result<> PngWriter::finish() {
  return impl_->finish();
}

base::Result<std::vector<std::uint8_t>> encode_png(const PngLayout& layout, const std::uint8_t* rows,
                                                   std::ptrdiff_t stride, const PngWriteOptions& options) {
  std::vector<std::uint8_t> bytes;
  auto writer = PngWriter::start(
      layout,
      [&](const std::uint8_t* p, std::size_t n) {
        bytes.insert(bytes.end(), p, p + n);
        return true;
      },
      options);
  if (!writer) return writer.error();
  BASE_TRY((*writer)->write_rows(rows, layout.height, stride));
  BASE_TRY((*writer)->finish());
  return bytes;
}

}  // namespace formats
