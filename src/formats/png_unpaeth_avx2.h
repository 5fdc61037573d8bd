// Paeth undone on 16 lanes of AVX2 at once: 8 rows of two-byte pixels or
// 16 rows of one-byte pixels, where the SSE2 code does half as many.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

// Whether this processor has AVX2 (asked once).
bool png_avx2_available();

// Undoes Paeth on 16 / bpp consecutive rows (bpp 1 or 2), rows[k]'s row
// above being rows[k - 1] and the first's `prior`. Needs AVX2 and at least
// png_avx2_min_pixels(bpp) pixels a row. `samples` as for png_unpaeth_rows.
void png_unpaeth_rows_avx2(std::uint8_t* const* rows, const std::uint8_t* prior, std::size_t pixels,
                           std::size_t bpp, std::uint16_t* const* samples);
std::size_t png_avx2_min_pixels(std::size_t bpp);

}  // namespace formats
