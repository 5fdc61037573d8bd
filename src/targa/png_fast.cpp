#include "targa/png_fast.h"

#include "targa/huge_pages.h"

#ifdef TESSARO_HAVE_LIBDEFLATE

#include <libdeflate.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace targa {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The most deflate can expand: 258 bytes from a 2-bit code, with slack.
constexpr long long kMaxInflateRatio = 1100;

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The Paeth predictor in the form compilers turn into selects: p - a is
// b - c, p - b is a - c, p - c is a + b - 2c.
inline int paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int ab = pa <= pb ? a : b;
  const int m = pa <= pb ? pa : pb;
  return m <= pc ? ab : c;
}

// Paeth bytes a..b of a row for a fixed pixel size, so that the bpp
// interleaved chains of dependent bytes are unrolled.
template <std::size_t kBpp>
void unpaeth(std::uint8_t* row, const std::uint8_t* prior, std::size_t a, std::size_t b) {
  for (; a < kBpp && a < b; ++a) row[a] = static_cast<std::uint8_t>(row[a] + prior[a]);
  for (std::size_t i = a; i < b; i += kBpp)
    for (std::size_t k = 0; k < kBpp; ++k)
      row[i + k] =
          static_cast<std::uint8_t>(row[i + k] + paeth(row[i + k - kBpp], prior[i + k], prior[i + k - kBpp]));
}

#ifdef __SSE2__
// Paeth for two-byte pixels (16-bit grey, the usual depth map) with both
// bytes of a pixel in 16-bit lanes: one dependent step per pixel instead
// of one per byte. The same predictor as paeth() above, tie for tie.
void unpaeth2_sse2(std::uint8_t* row, const std::uint8_t* prior, std::size_t a, std::size_t b) {
  const __m128i zero = _mm_setzero_si128();
  const auto load = [&](const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
  };
  const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  const auto select = [](__m128i mask, __m128i x, __m128i y) {
    return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y));
  };
  __m128i left = load(row + a - 2), upleft = load(prior + a - 2);
  for (std::size_t i = a; i < b; i += 2) {
    const __m128i up = load(prior + i);
    const __m128i bc = _mm_sub_epi16(up, upleft), ac = _mm_sub_epi16(left, upleft);
    const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
    const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
    const __m128i pred =
        select(_mm_cmpeq_epi16(least, pa), left, select(_mm_cmpeq_epi16(least, pb), up, upleft));
    left = _mm_and_si128(_mm_add_epi16(load(row + i), pred), _mm_set1_epi16(0xFF));
    const std::uint32_t out = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(left, left)));
    std::memcpy(row + i, &out, 2);
    upleft = up;
  }
}
#endif

// A pause in a spin-wait, easier on the core's sibling than a bare loop.
inline void cpu_relax() {
#ifdef __SSE2__
  _mm_pause();
#endif
}

// Undoes the filter of bytes a..b of a row in place (a and b multiples of
// bpp; the bytes before a already undone); `prior` is the unfiltered row
// above, zeros for the first.
void unfilter(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t a, std::size_t b,
              std::size_t bpp) {
  switch (type) {
    case 1:
      for (std::size_t i = std::max(a, bpp); i < b; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
      break;
    case 2:
      for (std::size_t i = a; i < b; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
      break;
    case 3:
      for (std::size_t i = a; i < std::min(b, bpp); ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + prior[i] / 2);
      for (std::size_t i = std::max(a, bpp); i < b; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + (row[i - bpp] + prior[i]) / 2);
      break;
    case 4:
      switch (bpp) {
        case 1:
          unpaeth<1>(row, prior, a, b);
          break;
        case 2:
#ifdef __SSE2__
          if (a < 2) {
            unpaeth<2>(row, prior, a, std::min<std::size_t>(b, 2));
            a = 2;
          }
          if (a < b) unpaeth2_sse2(row, prior, a, b);
#else
          unpaeth<2>(row, prior, a, b);
#endif
          break;
        case 3:
          unpaeth<3>(row, prior, a, b);
          break;
        case 4:
          unpaeth<4>(row, prior, a, b);
          break;
        case 6:
          unpaeth<6>(row, prior, a, b);
          break;
        default:
          unpaeth<8>(row, prior, a, b);
          break;
      }
      break;
    default:  // 0: nothing to undo
      break;
  }
}

// The samples of one unfiltered row: big-endian 16-bit or 8-bit, alpha dropped.
void to_samples(const std::uint8_t* p, std::uint32_t width, int depth, int file_channels, int channels,
                std::size_t bpp, std::uint16_t* out) {
  if (depth == 16 && file_channels == 1) {  // the usual depth map: a tight loop
    for (std::uint32_t x = 0; x < width; ++x)
      out[x] = static_cast<std::uint16_t>((p[2 * x] << 8) | p[2 * x + 1]);
    return;
  }
  for (std::uint32_t x = 0; x < width; ++x, p += bpp)
    for (int c = 0; c < channels; ++c)
      *out++ = depth == 16 ? static_cast<std::uint16_t>((p[2 * c] << 8) | p[2 * c + 1]) : p[c];
}

}  // namespace

bool png_fast_available() {
  return true;
}

FastPng read_png_fast(std::FILE* in, long long file_size, PictureSink& sink, std::string& error,
                      int threads) {
  std::uint8_t head[8 + 8 + 13 + 4];  // signature, IHDR length and type, its data, CRC
  if (std::fread(head, 1, sizeof head, in) != sizeof head || be32(head + 8) != 13 ||
      be32(head + 12) != 0x49484452 /* IHDR */)
    return FastPng::kNotHandled;
  const std::uint8_t* ihdr = head + 16;
  const std::uint32_t width = be32(ihdr), height = be32(ihdr + 4);
  const int depth = ihdr[8], colour = ihdr[9];
  const bool interlaced = ihdr[12] != 0;
  if (libdeflate_crc32(0, head + 12, 17) != be32(head + 29) || width == 0 || height == 0 ||
      width > 0x7FFFFFFF || height > 0x7FFFFFFF || ihdr[10] != 0 || ihdr[11] != 0 || interlaced ||
      (depth != 8 && depth != 16) || !(colour == 0 || colour == 2 || colour == 4 || colour == 6))
    return FastPng::kNotHandled;  // libpng says what is wrong, or reads what this does not

  const int file_channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : 4;
  const int channels = colour == 0 || colour == 4 ? 1 : 3;  // alpha is dropped
  const std::size_t sample_bytes = depth / 8;
  const std::size_t bpp = file_channels * sample_bytes;
  const std::size_t row_bytes = width * bpp;
  const long long raw_size = static_cast<long long>(height) * static_cast<long long>(row_bytes + 1);
  // Compressed data cannot expand beyond deflate's limit: a small file
  // that claims a huge picture is refused before anything is allocated.
  if (raw_size / kMaxInflateRatio > file_size) {
    error = "damaged or truncated PNG file: " + std::to_string(file_size) + " bytes cannot hold a " +
            std::to_string(width) + " x " + std::to_string(height) + " picture";
    return FastPng::kFailed;
  }
  PictureShape shape{static_cast<int>(width), static_cast<int>(height), channels, depth == 16 ? 65535 : 255};
  if (!sink.begin(shape, error)) return FastPng::kFailed;

  // The image data of all IDAT chunks, up to IEND.
  const auto truncated = [&] {
    error = "damaged or truncated PNG file: it ends before its image data does";
    return FastPng::kFailed;
  };
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(file_size));  // the image data is never longer than the file
  for (;;) {
    std::uint8_t chunk[8];
    if (std::fread(chunk, 1, 8, in) != 8) return truncated();
    const std::uint32_t length = be32(chunk), type = be32(chunk + 4);
    if (length > 0x7FFFFFFF || static_cast<long long>(data.size()) + length > file_size) return truncated();
    if (type == 0x49454E44 /* IEND */) {
      std::uint8_t crc[4];
      if (length != 0 || std::fread(crc, 1, 4, in) != 4) return truncated();
      break;
    }
    const bool idat = type == 0x49444154;
    const std::size_t at = data.size();
    data.resize(at + length);
    if (std::fread(data.data() + at, 1, length, in) != length) return truncated();
    std::uint8_t crc[4];
    if (std::fread(crc, 1, 4, in) != 4) return truncated();
    if (idat) {
      std::uint32_t sum = libdeflate_crc32(0, chunk + 4, 4);
      sum = libdeflate_crc32(sum, data.data() + at, length);
      if (sum != be32(crc)) {
        error = "damaged PNG file: a checksum of its image data does not match";
        return FastPng::kFailed;
      }
    } else {
      // Critical chunks other than the palette are unknown to PNG readers.
      if (!(chunk[4] & 0x20) && type != 0x504C5445 /* PLTE */) {
        error = "damaged PNG file: an unknown critical chunk";
        return FastPng::kFailed;
      }
      data.resize(at);  // ancillary chunks are not used
    }
  }

  std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
  // Not zeroed: the inflater fills every byte.
  std::unique_ptr<std::uint8_t[]> raw_buffer(new (std::nothrow)
                                                 std::uint8_t[static_cast<std::size_t>(raw_size)]);
  std::uint8_t* const raw = raw_buffer.get();
  if (raw) advise_huge_pages(raw, static_cast<std::size_t>(raw_size));
  if (!d || !raw) {
    error = "out of memory";
    return FastPng::kFailed;
  }
  std::size_t got = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(d.get(), data.data(), data.size(), raw,
                                                         static_cast<std::size_t>(raw_size), &got);
  if (r != LIBDEFLATE_SUCCESS || got != static_cast<std::size_t>(raw_size)) {
    error = r == LIBDEFLATE_SHORT_OUTPUT ? "damaged or truncated PNG file: its image data stops short"
                                         : "damaged PNG file: its image data cannot be decompressed";
    return FastPng::kFailed;
  }
  data = {};

  for (std::uint32_t y = 0; y < height; ++y) {
    const int type = raw[static_cast<std::size_t>(y) * (row_bytes + 1)];
    if (type > 4) {
      error = "damaged PNG file: unknown filter type " + std::to_string(type);
      return FastPng::kFailed;
    }
  }
  const std::vector<std::uint8_t> zeros(row_bytes, 0);
  const auto line = [&](std::uint32_t y) { return raw + static_cast<std::size_t>(y) * (row_bytes + 1) + 1; };
  const auto prior = [&](std::uint32_t y) { return y == 0 ? zeros.data() : line(y - 1); };
  // Beyond a few threads the wavefront gains little: each still has to
  // wait for the row above.
  const std::uint32_t workers = std::min(static_cast<std::uint32_t>(std::clamp(threads, 1, 4)), height);
  const bool parallel_rows = workers > 1 && sink.rows_in_parallel();
  const auto hand_over = [&](std::uint32_t y, std::vector<std::uint16_t>& samples) {
    to_samples(line(y), width, depth, file_channels, channels, bpp, samples.data());
    sink.row(static_cast<int>(y), samples.data());
  };
  if (workers > 1) {
    // A wavefront: row y needs the row above only up to the byte it is at,
    // so thread k takes rows k, k + workers, ... and works through each in
    // chunks as soon as the row above has got that far.
    const std::size_t chunk = std::max<std::size_t>(2048 / bpp, 1) * bpp;
    std::vector<std::atomic<std::size_t>> done(height);
    for (auto& d : done) d.store(0, std::memory_order_relaxed);
    const auto work = [&](std::uint32_t k) {
      std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * channels);
      for (std::uint32_t y = k; y < height; y += workers) {
        std::uint8_t* row = line(y);
        const int type = row[-1];
        for (std::size_t a = 0; a < row_bytes; a += chunk) {
          const std::size_t b = std::min(a + chunk, row_bytes);
          // The row above is a chunk or two ahead almost always: a short
          // spin, then give the core away.
          if (y > 0 && type >= 2)
            for (int spins = 0; done[y - 1].load(std::memory_order_acquire) < b; ++spins) {
              if (spins < 1024) {
                cpu_relax();  // a chunk takes a few microseconds
              } else {
                std::this_thread::yield();
              }
            }
          unfilter(type, row, prior(y), a, b, bpp);
          done[y].store(b, std::memory_order_release);
        }
        if (parallel_rows) hand_over(y, samples);
      }
    };
    std::vector<std::thread> pool;
    for (std::uint32_t k = 1; k < workers; ++k) pool.emplace_back(work, k);
    work(0);
    for (auto& t : pool) t.join();
  }
  if (!parallel_rows) {
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * channels);
    for (std::uint32_t y = 0; y < height; ++y) {
      if (workers == 1) unfilter(line(y)[-1], line(y), prior(y), 0, row_bytes, bpp);
      hand_over(y, samples);
    }
  }
  return FastPng::kDone;
}

}  // namespace targa

#else

namespace targa {

bool png_fast_available() {
  return false;
}

FastPng read_png_fast(std::FILE*, long long, PictureSink&, std::string&, int) {
  return FastPng::kNotHandled;
}

}  // namespace targa

#endif
