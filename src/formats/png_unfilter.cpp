#include "formats/png_unfilter.h"

#include "formats/png_unpaeth_avx2.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace formats {

namespace {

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

#ifdef __SSE2__
// Paeth on K = 8 / B rows at once (B bytes a pixel, 1 or 2), each row's
// bytes in 16-bit lanes of one register: row k's lanes run one pixel
// behind row k - 1's, so the row above a pixel is the previous step's
// result shifted up by one row. One dependent chain then undoes K pixels,
// where the one-row loop undoes one. The predictor is paeth()'s, tie for
// tie. Pixels 0..K-2-k of row k must be undone already, and the caller
// finishes the last k pixels of row k.
// Lane k of v set to w: the lane index must be a constant.
template <int... k>
__m128i insert_lanes(__m128i v, const std::uint16_t* w, std::integer_sequence<int, k...>) {
  ((v = _mm_insert_epi16(v, w[k], k)), ...);
  return v;
}
template <int... k>
void extract_lanes(__m128i v, std::uint16_t* w, std::integer_sequence<int, k...>) {
  ((w[k] = static_cast<std::uint16_t>(_mm_extract_epi16(v, k))), ...);
}

template <int B>
void unpaeth_rows_sse2(std::uint8_t* const* rows, const std::uint8_t* prior, std::size_t pixels) {
  constexpr int K = 8 / B;
  constexpr auto kRows = std::make_integer_sequence<int, K>();
  const __m128i zero = _mm_setzero_si128();
  const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  const auto select = [](__m128i mask, __m128i x, __m128i y) {
    return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y));
  };
  // The bytes of pixel x_k = s - k of each row k, in row k's lanes: one
  // 16-bit word a row (a byte for B = 1, a pixel for B = 2).
  const auto gather = [&](std::size_t s) {
    std::uint16_t w[K];
    for (int k = 0; k < K; ++k) {
      if constexpr (B == 1) {
        w[k] = rows[k][s - k];
      } else {
        std::memcpy(&w[k], rows[k] + 2 * (s - k), 2);
      }
    }
    const __m128i v = insert_lanes(zero, w, kRows);
    if constexpr (B == 1) {
      return v;
    } else {
      return _mm_unpacklo_epi8(v, zero);
    }
  };
  const auto prior_pixel = [&](std::size_t x) {
    if constexpr (B == 1) {
      return _mm_cvtsi32_si128(prior[x]);
    } else {
      std::uint16_t w;
      std::memcpy(&w, prior + 2 * x, 2);
      return _mm_unpacklo_epi8(_mm_cvtsi32_si128(w), zero);
    }
  };
  // Before the first step (s = K - 1): each row's left and upper-left pixel.
  const std::size_t s0 = K - 1;
  alignas(16) std::int16_t left0[8] = {}, upleft0[8] = {};
  for (int k = 0; k < K; ++k) {
    const std::size_t x = s0 - k;
    if (x == 0) continue;  // both zero at a row's start
    const std::uint8_t* above = k == 0 ? prior : rows[k - 1];
    for (int j = 0; j < B; ++j) {
      left0[B * k + j] = rows[k][B * (x - 1) + j];
      upleft0[B * k + j] = above[B * (x - 1) + j];
    }
  }
  __m128i left = _mm_load_si128(reinterpret_cast<const __m128i*>(left0));
  __m128i upleft = _mm_load_si128(reinterpret_cast<const __m128i*>(upleft0));
  const __m128i low = _mm_set1_epi16(0xFF);
  for (std::size_t s = s0; s < pixels; ++s) {
    // The rows were just written by another core: ask for them ahead.
    if ((s & (64 / B - 1)) == 0)
      for (int k = 0; k < K; ++k)
        _mm_prefetch(reinterpret_cast<const char*>(rows[k] + B * s + 1024), _MM_HINT_T0);
    // The row above row k's pixel is row k - 1's result of the last step.
    const __m128i up = _mm_or_si128(_mm_slli_si128(left, 2 * B), prior_pixel(s));
    const __m128i bc = _mm_sub_epi16(up, upleft), ac = _mm_sub_epi16(left, upleft);
    const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
    const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
    const __m128i pred =
        select(_mm_cmpeq_epi16(least, pa), left, select(_mm_cmpeq_epi16(least, pb), up, upleft));
    left = _mm_and_si128(_mm_add_epi16(gather(s), pred), low);
    upleft = up;
    std::uint16_t w[K];
    if constexpr (B == 1) {
      extract_lanes(left, w, kRows);
      for (int k = 0; k < K; ++k) rows[k][s - k] = static_cast<std::uint8_t>(w[k]);
    } else {
      extract_lanes(_mm_packus_epi16(left, left), w, kRows);
      for (int k = 0; k < K; ++k) std::memcpy(rows[k] + 2 * (s - k), &w[k], 2);
    }
  }
}

constexpr bool kSse2 = true;

// Sub for pixels of B = 1, 2, 4 or 8 bytes: each 16 bytes summed along
// the row in four shifts and adds, plus the pixel to their left, instead
// of one dependent byte after another (each through memory). From byte s
// (>= B) on.
template <int B>
__m128i last_pixel_everywhere(__m128i v) {
  if constexpr (B == 1) {
    const __m128i t = _mm_shufflehi_epi16(_mm_unpackhi_epi8(v, v), 0xFF);
    return _mm_unpackhi_epi64(t, t);
  } else if constexpr (B == 2) {
    const __m128i t = _mm_shufflehi_epi16(v, 0xFF);
    return _mm_unpackhi_epi64(t, t);
  } else if constexpr (B == 4) {
    return _mm_shuffle_epi32(v, 0xFF);
  } else {
    return _mm_unpackhi_epi64(v, v);
  }
}
template <int B>
void unsub_sse2(std::uint8_t* row, std::size_t s, std::size_t b) {
  alignas(16) std::uint8_t left[16] = {};  // the pixel left of s, at the end
  std::memcpy(left + 16 - B, row + s - B, B);
  __m128i carry = last_pixel_everywhere<B>(_mm_load_si128(reinterpret_cast<const __m128i*>(left)));
  for (; s + 16 <= b; s += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + s));
    x = _mm_add_epi8(x, _mm_slli_si128(x, B));
    if constexpr (2 * B < 16) x = _mm_add_epi8(x, _mm_slli_si128(x, 2 * B));
    if constexpr (4 * B < 16) x = _mm_add_epi8(x, _mm_slli_si128(x, 4 * B));
    if constexpr (8 * B < 16) x = _mm_add_epi8(x, _mm_slli_si128(x, 8 * B));
    x = _mm_add_epi8(x, carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + s), x);
    carry = last_pixel_everywhere<B>(x);
  }
  for (; s < b; ++s) row[s] = static_cast<std::uint8_t>(row[s] + row[s - B]);
}

// The SSE2 several-rows Paeth with the triangles before and after it.
void unpaeth_rows_sse2(std::uint8_t* const* rows, int k_rows, const std::uint8_t* prior,
                       std::size_t row_bytes, std::size_t bpp) {
  const std::size_t pixels = row_bytes / bpp;
  // The triangle before the first step: row k's pixels 0..K-2-k.
  for (int k = 0; k + 1 < k_rows; ++k)
    png_unfilter(4, rows[k], k == 0 ? prior : rows[k - 1], 0, bpp * static_cast<std::size_t>(k_rows - 1 - k),
                 bpp);
  if (bpp == 1) {
    unpaeth_rows_sse2<1>(rows, prior, pixels);
  } else {
    unpaeth_rows_sse2<2>(rows, prior, pixels);
  }
  // The triangle after the last step: row k's last k pixels.
  for (int k = 1; k < k_rows; ++k)
    png_unfilter(4, rows[k], rows[k - 1], bpp * (pixels - static_cast<std::size_t>(k)), row_bytes, bpp);
}
#else
constexpr bool kSse2 = false;
void unpaeth_rows_sse2(std::uint8_t* const*, int, const std::uint8_t*, std::size_t, std::size_t) {}
#endif

}  // namespace

void png_unfilter(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t a, std::size_t b,
                  std::size_t bpp) {
  switch (type) {
    case 1:
#ifdef __SSE2__
      if (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8) {
        const std::size_t s = std::max(a, bpp);
        if (s >= b) break;
        if (bpp == 1) unsub_sse2<1>(row, s, b);
        if (bpp == 2) unsub_sse2<2>(row, s, b);
        if (bpp == 4) unsub_sse2<4>(row, s, b);
        if (bpp == 8) unsub_sse2<8>(row, s, b);
        break;
      }
#endif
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

void png_be16_samples(const std::uint8_t* row, std::size_t a, std::size_t b, std::uint16_t* out) {
  std::size_t x = a;
#ifdef __SSE2__
  for (; x + 8 <= b; x += 8) {  // eight at a time
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
  }
#endif
  for (; x < b; ++x) out[x] = static_cast<std::uint16_t>((row[2 * x] << 8) | row[2 * x + 1]);
}

int png_paeth_rows_at_once(std::size_t bpp) {
  if (bpp <= 2 && png_avx2_available()) return 16 / static_cast<int>(bpp);
#ifdef __SSE2__
  if (bpp <= 2) return 8 / static_cast<int>(bpp);
#endif
  return 1;
}

void png_unpaeth_rows(std::uint8_t* const* rows, int k_rows, const std::uint8_t* prior, std::size_t row_bytes,
                      std::size_t bpp, std::uint16_t* const* samples) {
  const std::size_t pixels = row_bytes / bpp;
  if (bpp <= 2 && k_rows == 16 / static_cast<int>(bpp) && png_avx2_available() &&
      pixels >= png_avx2_min_pixels(bpp)) {
    png_unpaeth_rows_avx2(rows, prior, pixels, bpp, samples);
    if (bpp == 2 || !samples) return;
  } else if (bpp <= 2 && k_rows == 8 / static_cast<int>(bpp) && kSse2 &&
             pixels >= static_cast<std::size_t>(k_rows)) {
    unpaeth_rows_sse2(rows, k_rows, prior, row_bytes, bpp);
  } else {
    for (int k = 0; k < k_rows; ++k)
      png_unfilter(4, rows[k], k == 0 ? prior : rows[k - 1], 0, row_bytes, bpp);
  }
  if (bpp != 2 || !samples) return;
  for (int k = 0; k < k_rows; ++k)
    if (samples[k]) png_be16_samples(rows[k], 0, pixels, samples[k]);
}

}  // namespace formats
