// Several Paeth rows undone at once give exactly the bytes of undoing
// them one after another, for every pixel size the fast path handles and
// for rows shorter, as long as and longer than the rows done at once.
#include "formats/png_unfilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(PngUnfilter, PaethRowsAtOnceMatchOneByOne) {
  std::mt19937 random(7);
  // Each row count with code of its own: 16 / bpp (AVX2), 8 / bpp (SSE2),
  // and one that goes row by row.
  for (std::size_t bpp : {1, 2, 3, 4, 6, 8})
    for (int k : {16 / static_cast<int>(bpp), 8 / static_cast<int>(bpp), 3})
      for (std::size_t pixels : {1, 2, 3, 7, 8, 9, 40, 47, 48, 49, 64, 1001}) {
        const std::size_t n = pixels * bpp;
        // Runs of equal bytes as well as noise, so that ties in the
        // predictor come up.
        std::vector<std::uint8_t> prior(n), filtered(n * k);
        for (auto& b : prior) b = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
        for (std::size_t i = 0; i < filtered.size(); ++i)
          filtered[i] = static_cast<std::uint8_t>(i % 13 < 5 ? 0 : random());
        std::vector<std::uint8_t> one = filtered, many = filtered;
        for (int r = 0; r < k; ++r)
          formats::png_unfilter(4, one.data() + r * n, r == 0 ? prior.data() : one.data() + (r - 1) * n, 0, n,
                                bpp);
        std::vector<std::uint8_t*> rows;
        for (int r = 0; r < k; ++r) rows.push_back(many.data() + r * n);
        // Two-byte pixels also as 16-bit samples, for every row but the
        // second (which asks for none).
        std::vector<std::uint16_t> samples(pixels * k, 0xAAAA);
        std::vector<std::uint16_t*> sample_rows;
        for (int r = 0; r < k; ++r) sample_rows.push_back(r == 1 ? nullptr : samples.data() + r * pixels);
        formats::png_unpaeth_rows(rows.data(), k, prior.data(), n, bpp,
                                  bpp == 2 ? sample_rows.data() : nullptr);
        EXPECT_EQ(many, one) << bpp << " bytes a pixel, " << pixels << " pixels, " << k << " rows";
        if (bpp != 2) continue;
        std::vector<std::uint16_t> expected(pixels * k, 0xAAAA);
        for (std::size_t i = 0; i < expected.size(); ++i)
          if (i / pixels != 1) expected[i] = static_cast<std::uint16_t>(one[2 * i] << 8 | one[2 * i + 1]);
        EXPECT_EQ(samples, expected) << pixels << " pixels, " << k << " rows";
      }
}

}  // namespace
