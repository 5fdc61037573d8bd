// Bands rendered on several threads come out in row order, each row once
// and whole, the renderers keep within their ring of bands ahead of the
// writer, and a writer that fails stops the work with no thread left
// running.
#include "rds/band_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/deadline.h"

namespace {

std::uint8_t byte_of(int y, long i) {
  return static_cast<std::uint8_t>(y * 31 + i * 7 + (y >> 8));
}

struct Case {
  const char* name;
  long row_bytes;  // sets the rows of a band
  int height;
  int jobs;
};

class BandRender : public testing::TestWithParam<Case> {};

TEST_P(BandRender, RowsComeOutInOrderEachOnceAndWhole) {
  const Case c = GetParam();
  support::within_seconds(60, [&] {
    std::vector<std::atomic<int>> rendered(static_cast<std::size_t>(c.height));
    int next = 0;
    bool whole = true;
    const bool ok = rds::render_in_bands(
        c.row_bytes, c.height, c.jobs,
        [&](int y, std::uint8_t* out) {
          // Uneven work, so that bands finish out of order.
          if (y % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
          for (long i = 0; i < c.row_bytes; ++i) out[i] = byte_of(y, i);
          rendered[static_cast<std::size_t>(y)].fetch_add(1);
        },
        [&](int y, const std::uint8_t* rows, int count) {
          EXPECT_EQ(y, next);
          EXPECT_GE(count, 1);
          EXPECT_LE(count, rds::band_rows(c.row_bytes));
          for (int r = 0; r < count; ++r)
            for (long i = 0; i < c.row_bytes; ++i)
              if (rows[r * c.row_bytes + i] != byte_of(y + r, i)) whole = false;
          next = y + count;
          return true;
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(next, c.height);
    EXPECT_TRUE(whole);
    for (int y = 0; y < c.height; ++y)
      EXPECT_EQ(rendered[static_cast<std::size_t>(y)].load(), 1) << "row " << y;
  });
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BandRender,
    testing::Values(Case{"Empty", 64, 0, 3}, Case{"OneRow", 64, 1, 4}, Case{"OneThread", 1000, 301, 1},
                    Case{"TwoThreads", 1000, 301, 2}, Case{"ManyThreads", 1000, 301, 8},
                    Case{"MoreThreadsThanBands", 1000, 40, 8}, Case{"RowsOfABandEach", 1 << 20, 9, 3}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The writer refuses the third band: the work stops there, the refusal is
// reported, no band is written after it, and the renderers stopped within
// their ring of bands (two a thread) instead of rendering the picture.
TEST(BandRenderStops, AtTheFirstBandTheWriterRefuses) {
  for (int jobs : {1, 2, 5}) {
    support::within_seconds(60, [&] {
      constexpr long kRowBytes = 1 << 18;  // one row a band
      constexpr int kHeight = 400;
      std::atomic<int> rendered{0};
      std::vector<int> written;
      const bool ok = rds::render_in_bands(
          kRowBytes, kHeight, jobs,
          [&](int, std::uint8_t* out) {
            out[0] = 1;
            rendered.fetch_add(1);
          },
          [&](int y, const std::uint8_t*, int) {
            written.push_back(y);
            return y < 2;
          });
      EXPECT_FALSE(ok) << jobs << " threads";
      EXPECT_EQ(written, (std::vector<int>{0, 1, 2})) << jobs << " threads";
      EXPECT_LE(rendered.load(), 3 + 2 * jobs) << jobs << " threads";
    });
  }
}

// A band that is slow to render holds the writer, and the others keep
// within the ring: never more than two bands a thread ahead of the
// band being written.
TEST(BandRenderStops, RenderersStayWithinTheirRingOfTheWriter) {
  support::within_seconds(60, [&] {
    constexpr long kRowBytes = 1 << 18;
    constexpr int kJobs = 3;
    std::atomic<int> written{0}, furthest{0};
    const bool ok = rds::render_in_bands(
        kRowBytes, 200, kJobs,
        [&](int y, std::uint8_t*) {
          if (y % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          int f = furthest.load();
          while (y > f && !furthest.compare_exchange_weak(f, y)) {
          }
          EXPECT_LT(y, written.load() + 2 * kJobs) << "row " << y;
        },
        [&](int y, const std::uint8_t*, int count) {
          written.store(y + count);
          return true;
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(furthest.load(), 199);
  });
}

// Threads started before the picture's size is known (while a depth map's
// header is read): they wait for the picture and render it as render_in_bands
// would; a renderer never given a picture, as when the header is refused,
// ends with all its threads.
TEST(BandRendererStartedEarly, RendersThePictureItIsGivenLater) {
  support::within_seconds(60, [&] {
    constexpr long kRowBytes = 1000;
    constexpr int kHeight = 301;
    rds::BandRenderer renderer(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int next = 0;
    bool whole = true;
    const bool ok = renderer.run(
        kRowBytes, kHeight,
        [&](int y, std::uint8_t* out) {
          for (long i = 0; i < kRowBytes; ++i) out[i] = byte_of(y, i);
        },
        [&](int y, const std::uint8_t* rows, int count) {
          EXPECT_EQ(y, next);
          for (int r = 0; r < count; ++r)
            for (long i = 0; i < kRowBytes; ++i)
              if (rows[r * kRowBytes + i] != byte_of(y + r, i)) whole = false;
          next = y + count;
          return true;
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(next, kHeight);
    EXPECT_TRUE(whole);
  });
}

TEST(BandRendererStartedEarly, EndsWhenNeverGivenAPicture) {
  support::within_seconds(60, [&] {
    for (int jobs : {1, 2, 8}) rds::BandRenderer renderer(jobs);
  });
}

}  // namespace
