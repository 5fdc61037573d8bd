// PNG's five row filters undone, the hot part of reading a PNG file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

// Undoes filter `type` (0..4) of bytes a..b of a row in place: a and b
// are multiples of `bpp` (bytes a pixel, 1..8), the bytes before a are
// already undone, and `prior` is the unfiltered row above (zeros for the
// first row). Only bytes before b of `prior` are read, so a row can be
// undone in pieces while the row above is still being undone.
void png_unfilter(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t a, std::size_t b,
                  std::size_t bpp);

// Pixels a..b of a row of big-endian 16-bit samples (one a pixel) into
// native numbers, out[x] for pixel x.
void png_be16_samples(const std::uint8_t* row, std::size_t a, std::size_t b, std::uint16_t* out);

// How many Paeth rows png_unpaeth_rows undoes at once, at its fastest,
// for this pixel size on this processor (1: no gain over one at a time).
int png_paeth_rows_at_once(std::size_t bpp);

// Undoes Paeth on `k_rows` consecutive rows, rows[k]'s row above being
// rows[k - 1] and the first's `prior`. For one- and two-byte pixels, 16 /
// bpp rows (with AVX2) or 8 / bpp (SSE2) go several times faster than one
// row after another, since a row's pixels depend on each other one by
// one but the rows can run a pixel or two apart; other counts are undone
// row by row. For two-byte pixels, `samples[k]` (when given and not null)
// also receives row k's pixels as native 16-bit numbers, made while the
// bytes are at hand.
void png_unpaeth_rows(std::uint8_t* const* rows, int k_rows, const std::uint8_t* prior, std::size_t row_bytes,
                      std::size_t bpp, std::uint16_t* const* samples = nullptr);

}  // namespace formats
