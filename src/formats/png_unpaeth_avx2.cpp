#include "formats/png_unpaeth_avx2.h"

#include "formats/png_unfilter.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TESSARO_AVX2 __attribute__((target("avx2")))
#endif

namespace formats {

#ifdef TESSARO_AVX2

namespace {

// The K rows run two pixels apart: row k is at pixel s - 2k in step s.
// The pixel above row k's then came out of row k - 1 two steps before,
// so it is ready a whole step ahead and only the pixel to the left is on
// the chain from one step to the next. The bytes of K steps are moved in
// and out of the lanes by transposing K x K blocks (K units of B bytes in
// each of K registers), since single lane inserts and extracts would
// cost more than the predictor itself.

// The K x K transpose of B-byte units (K = 16 / B): each round
// interleaves register i with i + K/2, which rotates the bits of (register,
// position) by one; log2 K rounds swap them.
template <int B>
TESSARO_AVX2 inline void transpose(__m128i* v) {
  constexpr int K = 16 / B, kRounds = B == 1 ? 4 : 3;
  for (int round = 0; round < kRounds; ++round) {
    __m128i t[K];
    for (int i = 0; i < K / 2; ++i) {
      if constexpr (B == 1) {
        t[2 * i] = _mm_unpacklo_epi8(v[i], v[i + K / 2]);
        t[2 * i + 1] = _mm_unpackhi_epi8(v[i], v[i + K / 2]);
      } else {
        t[2 * i] = _mm_unpacklo_epi16(v[i], v[i + K / 2]);
        t[2 * i + 1] = _mm_unpackhi_epi16(v[i], v[i + K / 2]);
      }
    }
    for (int i = 0; i < K; ++i) v[i] = t[i];
  }
}

// Lanes moved up by one row (B lanes), zeros coming in.
template <int B>
TESSARO_AVX2 inline __m256i down_one_row(__m256i v) {
  const __m256i low_half_up = _mm256_permute2x128_si256(v, v, 0x08);  // [0, v.low]
  return _mm256_alignr_epi8(v, low_half_up, 16 - 2 * B);
}

// Row 0's pixel above (the prior row's) in its lanes, zeros elsewhere.
template <int B>
TESSARO_AVX2 inline __m256i prior_pixel(const std::uint8_t* prior, std::size_t x) {
  int v = prior[B * x];
  if constexpr (B == 2) v |= prior[2 * x + 1] << 8;
  return _mm256_cvtepu8_epi16(_mm_cvtsi32_si128(v));
}

// Lanes of a 16-lane array of bytes as a register of 16-bit lanes.
TESSARO_AVX2 inline __m256i lanes(const std::int16_t* w) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
}

template <int B>
TESSARO_AVX2 void unpaeth_rows(std::uint8_t* const* rows, const std::uint8_t* prior, std::size_t pixels,
                               std::uint16_t* const* samples) {
  constexpr int K = 16 / B;
  constexpr std::size_t s0 = 2 * (K - 1);  // the first step with every row at a pixel >= 0
  // The triangle before it: row k's pixels 0 .. s0 - 2k - 1, row by row.
  for (int k = 0; k + 1 < K; ++k)
    png_unfilter(4, rows[k], k == 0 ? prior : rows[k - 1], 0, B * (s0 - 2 * static_cast<std::size_t>(k)), B);

  // Each row's pixel to the left (also the last step's result), the one
  // two steps back and the upper-left pixel (the last step's upper one).
  alignas(32) std::int16_t left0[16] = {}, back0[16] = {}, upleft0[16] = {};
  for (int k = 0; k < K; ++k) {
    const std::size_t x = s0 - 2 * static_cast<std::size_t>(k);
    const std::uint8_t* above = k == 0 ? prior : rows[k - 1];
    for (int j = 0; j < B; ++j) {
      if (x >= 1) {
        left0[B * k + j] = rows[k][B * (x - 1) + j];
        upleft0[B * k + j] = above[B * (x - 1) + j];
      }
      if (x >= 2) back0[B * k + j] = rows[k][B * (x - 2) + j];
    }
  }
  __m256i left = lanes(left0), back = lanes(back0), upleft = lanes(upleft0);

  std::size_t s = s0;
  for (; s + K <= pixels; s += K) {
    __m128i block[K];
    for (int k = 0; k < K; ++k)
      block[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + B * (s - 2 * k)));
    transpose<B>(block);  // block[j]: the filtered bytes of step s + j
    for (int j = 0; j < K; ++j) {
      const __m256i up = _mm256_or_si256(down_one_row<B>(back), prior_pixel<B>(prior, s + j));
      const __m256i bc = _mm256_sub_epi16(up, upleft);
      const __m256i pa = _mm256_abs_epi16(bc), b2c = _mm256_sub_epi16(bc, upleft);
      const __m256i pb = _mm256_abs_epi16(_mm256_sub_epi16(left, upleft));
      const __m256i pc = _mm256_abs_epi16(_mm256_add_epi16(left, b2c));
      // paeth(): a if pa <= pb and pa <= pc, else b if pb <= pc, else c.
      const __m256i not_a = _mm256_or_si256(_mm256_cmpgt_epi16(pa, pb), _mm256_cmpgt_epi16(pa, pc));
      const __m256i b_or_c = _mm256_blendv_epi8(up, upleft, _mm256_cmpgt_epi16(pb, pc));
      const __m256i pred = _mm256_blendv_epi8(left, b_or_c, not_a);
      // Byte-wise sum: the low byte wraps as PNG's does, the high stays 0.
      back = left;
      left = _mm256_add_epi8(_mm256_cvtepu8_epi16(block[j]), pred);
      upleft = up;
      const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(left, left), 0x08);
      block[j] = _mm256_castsi256_si128(packed);
    }
    transpose<B>(block);  // back to rows
    for (int k = 0; k < K; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[k] + B * (s - 2 * k)), block[k]);
      // The samples while the bytes are at hand: big-endian pairs swapped.
      if (B == 2 && samples && samples[k])
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(samples[k] + (s - 2 * k)),
            _mm_shuffle_epi8(block[k], _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14)));
    }
  }
  // The rest of each row, row by row.
  for (int k = 0; k < K; ++k) {
    const std::size_t from = s - 2 * static_cast<std::size_t>(k);
    png_unfilter(4, rows[k], k == 0 ? prior : rows[k - 1], B * from, B * pixels, B);
    if (B == 2 && samples && samples[k]) {
      png_be16_samples(rows[k], 0, s0 - 2 * static_cast<std::size_t>(k), samples[k]);
      png_be16_samples(rows[k], from, pixels, samples[k]);
    }
  }
}

}  // namespace

bool png_avx2_available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

void png_unpaeth_rows_avx2(std::uint8_t* const* rows, const std::uint8_t* prior, std::size_t pixels,
                           std::size_t bpp, std::uint16_t* const* samples) {
  if (bpp == 1) {
    unpaeth_rows<1>(rows, prior, pixels, nullptr);
  } else {
    unpaeth_rows<2>(rows, prior, pixels, samples);
  }
}

#else

bool png_avx2_available() {
  return false;
}

void png_unpaeth_rows_avx2(std::uint8_t* const*, const std::uint8_t*, std::size_t, std::size_t,
                           std::uint16_t* const*) {}

#endif

std::size_t png_avx2_min_pixels(std::size_t bpp) {
  // The triangle, one block of steps and some room.
  return 3 * 16 / bpp;
}

}  // namespace formats
