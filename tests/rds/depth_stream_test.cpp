// The depth map read on a thread of its own while renderers take bands
// from it: rows arrive whole and in order through a ring much smaller than
// the picture, a reading cancelled half way ends, and a file that fails
// half way releases every renderer waiting for rows that will never come.
#include "rds/depth_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "rds/band_render.h"
#include "support/deadline.h"
#include "support/png_builder.h"
#include "support/run.h"
#include "support/targa_builder.h"

namespace {

// Taller than the ring a stream holds for it (a few hundred rows).
constexpr int kWidth = 50;
constexpr int kHeight = 1500;

std::uint16_t sample16(int x, int y) {
  return static_cast<std::uint16_t>(y * 263 + x * 41);
}
// What a row's depth codes are when the file holds 8 or 16 bits.
std::uint16_t code_of(int bits, int x, int y) {
  return bits == 16 ? sample16(x, y) : static_cast<std::uint16_t>((sample16(x, y) >> 8) * 257);
}

std::string pgm(int bits) {
  std::string f = "P5\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n" +
                  (bits == 16 ? "65535" : "255") + "\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::uint16_t v = sample16(x, y);
      f += static_cast<char>(v >> 8);
      if (bits == 16) f += static_cast<char>(v & 255);
    }
  return f;
}

// A grey PNG of 8 or 16 bits; with `damaged_from` the zlib stream is
// flushed before that row and the block after the flush is undecodable.
std::string png(int bits, int damaged_from = -1) {
  const support::PngLayout l{kWidth, kHeight, bits, 0};
  const auto rows = support::png_rows(l, [bits](std::uint32_t y, std::size_t i) {
    const int x = static_cast<int>(bits == 16 ? i / 2 : i);
    const std::uint16_t v = sample16(x, static_cast<int>(y));
    return bits == 16 && i % 2 ? v & 255 : v >> 8;
  });
  const std::string raw = support::png_scanlines(
      l, rows, [](std::uint32_t y) { return y % 3 ? support::PngFilter::kPaeth : support::PngFilter::kSub; });
  if (damaged_from < 0) return support::png_file(l, support::zlib_compress(raw), 4096);
  const std::size_t cut = static_cast<std::size_t>(damaged_from) * (l.row_bytes() + 1);
  return support::png_file(l, support::zlib_compress_damaged_at(raw, cut), 4096);
}

// An 8-bit grey Targa file stored bottom row first (held whole); run
// length encoded, a raw packet a row, the packets stop after
// `rows_written` rows (a file its size cannot tell is short).
std::string targa_bottom_up(int rows_written) {
  std::string f = support::tga_header(11, 8, kWidth, kHeight, false);
  for (int r = 0; r < rows_written; ++r) {
    f += static_cast<char>(kWidth - 1);
    for (int x = 0; x < kWidth; ++x) f += static_cast<char>(sample16(x, kHeight - 1 - r) >> 8);
  }
  return f;
}

struct Source {
  const char* name;
  int bits;
  std::string (*bytes)();
};

const Source kSources[] = {
    {"Pgm16", 16, [] { return pgm(16); }},
    {"Pgm8", 8, [] { return pgm(8); }},
    {"Png16", 16, [] { return png(16); }},
    {"Png8", 8, [] { return png(8); }},
    {"TargaBottomUp", 8, [] { return targa_bottom_up(kHeight); }},
};

class DepthStreamReads : public testing::TestWithParam<std::tuple<Source, int>> {};

// A result's message, empty when it succeeded.
std::string said(const base::Result<>& r) {
  return r ? std::string() : r.error().message();
}

// The pipeline as the batch command runs it: renderers on their own
// threads wait for the rows of their bands, the writer takes the bands in
// order and releases the rows above the next; every row arrives whole.
TEST_P(DepthStreamReads, RowsReachTheRenderersWholeAndInOrder) {
  const auto& [source, threads] = GetParam();
  support::TempDir dir;
  const std::string path = dir.write("depth", source.bytes()).string();
  support::within_seconds(60, [&] {
    rds::DepthStream stream(path, threads, 0);
    const auto shape = stream.wait_shape();
    ASSERT_TRUE(shape) << said(shape);
    ASSERT_EQ(stream.width(), kWidth);
    ASSERT_EQ(stream.height(), kHeight);
    stream.make_ring_present();
    const stereo::DepthRows rows = stream.rows();
    const long row_bytes = kWidth * 2;
    std::atomic<int> wrong{0};
    int next = 0;
    const bool ok = rds::render_in_bands(
        row_bytes, kHeight, 3,
        [&](int y, std::uint8_t* out) {
          if (!stream.wait_rows(y)) return;
          std::memcpy(out, rows.rows[static_cast<std::size_t>(y)], static_cast<std::size_t>(row_bytes));
        },
        [&](int y, const std::uint8_t* band, int count) {
          for (int r = 0; r < count; ++r) {
            const auto* codes = reinterpret_cast<const std::uint16_t*>(band + r * row_bytes);
            for (int x = 0; x < kWidth; ++x)
              if (codes[x] != code_of(source.bits, x, y + r)) wrong.fetch_add(1);
          }
          EXPECT_EQ(y, next);
          next = y + count;
          stream.release_before(next);
          return true;
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(next, kHeight);
    EXPECT_EQ(wrong.load(), 0) << "samples wrong";
    const auto finished = stream.finish();
    EXPECT_TRUE(finished) << said(finished);
  });
}

INSTANTIATE_TEST_SUITE_P(Files, DepthStreamReads,
                         testing::Combine(testing::ValuesIn(kSources), testing::Values(2, 4)),
                         [](const testing::TestParamInfo<std::tuple<Source, int>>& info) {
                           return std::string(std::get<0>(info.param).name) + "On" +
                                  std::to_string(std::get<1>(info.param)) + "Threads";
                         });

// No renderer wants more rows: the reader, waiting for room in its ring,
// reads on to the end without keeping them, and the stream ends, whether
// asked to finish or dropped.
TEST(DepthStreamCancel, AReaderWaitingForRoomEnds) {
  support::TempDir dir;
  const std::string path = dir.write("depth.pgm", pgm(16)).string();
  for (bool finish : {true, false})
    support::within_seconds(30, [&] {
      rds::DepthStream stream(path, 2, 0);
      ASSERT_TRUE(stream.wait_shape());
      ASSERT_TRUE(stream.wait_rows(100));
      // Time for the reader to fill its ring and fall asleep waiting for room.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      stream.cancel();
      if (finish) {
        EXPECT_EQ(said(stream.finish()), "");
      }
    });
}

struct Damage {
  const char* name;
  std::string (*bytes)();
  bool top_rows_first;  // then the first rows may be in before the failure
};

const Damage kDamages[] = {
    {"Png16DamagedHalfWay", [] { return png(16, kHeight / 2); }, true},
    {"Png8DamagedHalfWay", [] { return png(8, kHeight / 2); }, true},
    {"TargaBottomUpCutHalfWay", [] { return targa_bottom_up(kHeight / 2); }, false},
};

class DepthStreamFails : public testing::TestWithParam<Damage> {};

// Renderers wait for the last rows and for the first; the file fails half
// way: every one of them is let go, told that the reading failed, and the
// stream says why.
TEST_P(DepthStreamFails, RenderersWaitingForRowsThatNeverComeAreReleased) {
  const Damage& damage = GetParam();
  support::TempDir dir;
  const std::string path = dir.write("depth", damage.bytes()).string();
  for (int threads : {2, 3})
    support::within_seconds(30, [&] {
      rds::DepthStream stream(path, threads, 0);
      const auto shape = stream.wait_shape();
      ASSERT_TRUE(shape) << said(shape);
      std::atomic<int> released{0}, told_ok{0};
      std::vector<std::thread> renderers;
      for (int y : {0, kHeight / 2 + 100, kHeight - 1})
        renderers.emplace_back([&, y] {
          if (stream.wait_rows(y)) told_ok.fetch_add(1);
          released.fetch_add(1);
        });
      for (auto& r : renderers) r.join();
      EXPECT_EQ(released.load(), 3);
      const auto finished = stream.finish();
      EXPECT_FALSE(finished);
      EXPECT_TRUE(stream.failed());
      EXPECT_FALSE(said(finished).empty());
      // The rows that never came are never reported as in; a renderer of
      // the first rows may have been let go before the failure.
      EXPECT_LE(told_ok.load(), damage.top_rows_first ? 1 : 0) << said(finished);
    });
}

INSTANTIATE_TEST_SUITE_P(Files, DepthStreamFails, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return std::string(info.param.name);
                         });

// Read on the caller's own thread: the consumer sees the rows as they
// come and may stop or refuse the picture; one that never releases rows
// gets a reason, not a hang.
class Counting : public rds::DepthStream::Consumer {
 public:
  Counting(rds::DepthStream& s, bool refuse, bool release) : stream(s), refuse_(refuse), release_(release) {}
  base::Result<> start(int width, int height) override {
    shape_ok = width == kWidth && height == kHeight;
    if (refuse_) return base::Error("too big for this test");
    return {};
  }
  bool rows_ready(int ready) override {
    const stereo::DepthRows rows = stream.rows();
    for (; seen < ready; ++seen)
      for (int x = 0; x < kWidth; ++x)
        if (rows.rows[static_cast<std::size_t>(seen)][x] != code_of(16, x, seen)) ++wrong;
    if (release_) stream.release_before(seen);
    return true;
  }
  rds::DepthStream& stream;
  bool shape_ok = false;
  int seen = 0, wrong = 0;

 private:
  bool refuse_, release_;
};

TEST(DepthStreamHere, TheConsumerSeesEveryRowOrRefuses) {
  support::TempDir dir;
  const std::string path = dir.write("depth.pgm", pgm(16)).string();
  support::within_seconds(30, [&] {
    {
      rds::DepthStream stream(path, 1, 0);
      Counting c(stream, false, true);
      const auto read = stream.read_here(c);
      EXPECT_TRUE(read) << said(read);
      EXPECT_TRUE(c.shape_ok);
      EXPECT_EQ(c.seen, kHeight);
      EXPECT_EQ(c.wrong, 0);
    }
    {
      rds::DepthStream stream(path, 1, 0);
      Counting c(stream, true, true);
      const auto read = stream.read_here(c);
      EXPECT_NE(said(read).find("too big for this test"), std::string::npos) << said(read);
      EXPECT_EQ(c.seen, 0);
    }
    {
      rds::DepthStream stream(path, 1, 0);
      Counting c(stream, false, false);
      EXPECT_EQ(said(stream.read_here(c)), "the rows still needed do not fit the ring");
      EXPECT_LT(c.seen, kHeight);
      EXPECT_EQ(c.wrong, 0);
    }
  });
}

// Not a picture at all: the shape never comes, and the wait for it ends.
TEST(DepthStreamFailsEarly, WaitingForTheShapeOfNoPictureEnds) {
  support::TempDir dir;
  const std::string path = dir.write("depth.png", "not a picture at all").string();
  support::within_seconds(30, [&] {
    rds::DepthStream stream(path, 2, 0);
    const auto shape = stream.wait_shape();
    EXPECT_FALSE(shape);
    EXPECT_FALSE(said(shape).empty());
    EXPECT_EQ(said(stream.finish()), said(shape));
  });
}

}  // namespace
