// The streaming PNG reader on one thread and on two (one inflating, one
// undoing the filters): the sink gets every row once, in order, where it
// asked for it, the same rows whatever the threads; damage half way
// stops the rows at the same place with the same reason, and a sink that
// refuses the picture gets no row.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "formats/png_fast_reader.h"
#include "support/deadline.h"
#include "support/png_builder.h"

namespace {

constexpr std::uint32_t kWidth = 301, kHeight = 700;

// Records what the reader does, in the order it does it; the reader may
// call from a thread of its own.
class Recorder : public formats::PictureSink {
 public:
  explicit Recorder(bool give_targets, bool refuse = false) : give_targets_(give_targets), refuse_(refuse) {}

  base::Result<> begin(const formats::PictureShape& s) override {
    shape = s;
    if (refuse_) return base::Error("no room for it here");
    const std::size_t n = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.channels);
    rows.assign(s.height, std::vector<std::uint16_t>(n));
    targets.assign(s.height, 0);
    return {};
  }
  std::uint16_t* row_target(int y) override {
    std::lock_guard lock(m_);
    if (y != asked) faults.push_back("target " + std::to_string(y) + " asked after " + std::to_string(asked));
    if (y - delivered > kTargetsAhead)
      faults.push_back("target " + std::to_string(y) + " asked with row " + std::to_string(delivered) +
                       " next");
    asked = y + 1;
    if (!give_targets_ || y < 0 || y >= static_cast<int>(rows.size())) return nullptr;
    ++targets[y];
    return rows[y].data();
  }
  void row(int y, const std::uint16_t* samples) override {
    std::lock_guard lock(m_);
    if (y != delivered) faults.push_back("row " + std::to_string(y) + " after " + std::to_string(delivered));
    if (y >= asked) faults.push_back("row " + std::to_string(y) + " before its target was asked");
    delivered = y + 1;
    if (y < 0 || y >= static_cast<int>(rows.size())) return;
    if (give_targets_ && samples != rows[y].data())
      faults.push_back("row " + std::to_string(y) + " not in place");
    if (samples != rows[y].data()) std::copy(samples, samples + rows[y].size(), rows[y].begin());
  }

  formats::PictureShape shape;
  std::vector<std::vector<std::uint16_t>> rows;
  std::vector<int> targets;
  std::vector<std::string> faults;
  int asked = 0, delivered = 0;

 private:
  std::mutex m_;
  bool give_targets_, refuse_;
};

enum class Fast { kDone, kFailed, kNotHandled };

// The fast reader's outcome, its message in `error`.
Fast read(const std::string& bytes, Recorder& sink, std::string& error, int threads) {
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  Fast r = Fast::kFailed;
  support::within_seconds(30, [&] {
    const auto got = formats::read_png_fast(f, static_cast<long long>(bytes.size()), sink, threads);
    if (!got) error = got.error().message();
    r = !got ? Fast::kFailed : *got == formats::FastPng::kDone ? Fast::kDone : Fast::kNotHandled;
  });
  std::fclose(f);
  return r;
}

struct Layout {
  const char* name;
  int bit_depth, colour_type;
};

support::PngLayout layout_of(const Layout& l) {
  return {kWidth, kHeight, l.bit_depth, l.colour_type};
}

std::vector<std::string> picture(const support::PngLayout& l) {
  return support::png_rows(l, [](std::uint32_t y, std::size_t i) {
    return i % 211 > 60 ? (i * 31 + y * 17) ^ (i * y) : i / 7 + y;
  });
}

support::PngFilter filter_of(std::uint32_t y) {
  return static_cast<support::PngFilter>(y % 5);
}

// Grey or red, green and blue: alpha is dropped.
int colours(const support::PngLayout& l) {
  return l.colour_type & 2 ? 3 : 1;
}

// The samples a row must hold: 16-bit ones big-endian in the file, alpha
// left out.
std::vector<std::uint16_t> samples_of(const support::PngLayout& l, const std::string& row) {
  std::vector<std::uint16_t> s;
  const std::size_t bytes = static_cast<std::size_t>(l.bit_depth / 8);
  for (std::size_t i = 0, c = 0; i < row.size();
       i += bytes, c = (c + 1) % static_cast<std::size_t>(l.channels())) {
    if (c >= static_cast<std::size_t>(colours(l))) continue;
    s.push_back(bytes == 2 ? static_cast<std::uint16_t>(static_cast<std::uint8_t>(row[i]) << 8 |
                                                        static_cast<std::uint8_t>(row[i + 1]))
                           : static_cast<std::uint8_t>(row[i]));
  }
  return s;
}

class PngStream : public testing::TestWithParam<std::tuple<Layout, int, bool>> {
 protected:
  void SetUp() override {
    if (!formats::png_fast_available()) GTEST_SKIP() << "built without ISA-L";
  }
};

TEST_P(PngStream, EveryRowOnceInOrderWhereTheSinkAskedForIt) {
  const auto& [layout, threads, targets] = GetParam();
  const support::PngLayout l = layout_of(layout);
  const auto rows = picture(l);
  const std::string file =
      support::png_file(l, support::zlib_compress(support::png_scanlines(l, rows, filter_of)), 5000);
  Recorder sink(targets);
  std::string error;
  ASSERT_EQ(read(file, sink, error, threads), Fast::kDone) << error;
  EXPECT_EQ(sink.shape.channels, colours(l));
  EXPECT_EQ(sink.shape.max_value, l.bit_depth == 16 ? 65535 : 255);
  EXPECT_TRUE(sink.shape.top_down);
  EXPECT_EQ(sink.faults, std::vector<std::string>{});
  EXPECT_EQ(sink.delivered, static_cast<int>(kHeight));
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    ASSERT_EQ(sink.rows[y], samples_of(l, rows[y])) << "row " << y;
    if (targets) {
      ASSERT_LE(sink.targets[y], 1) << "row " << y;
    }
  }
}

// The zlib stream flushed before row 350 and made undecodable after it:
// the rows before come, in order and right; none after; the reason is the
// same on one thread and on two.
TEST_P(PngStream, DamageHalfWayStopsTheRowsThere) {
  const auto& [layout, threads, targets] = GetParam();
  const support::PngLayout l = layout_of(layout);
  const auto rows = picture(l);
  const std::string raw = support::png_scanlines(l, rows, filter_of);
  const std::size_t cut = (kHeight / 2) * (l.row_bytes() + 1);
  const std::string file = support::png_file(l, support::zlib_compress_damaged_at(raw, cut), 5000);

  Recorder sink(targets);
  std::string error;
  ASSERT_EQ(read(file, sink, error, threads), Fast::kFailed);
  EXPECT_EQ(error, "damaged PNG file: its image data cannot be decompressed");
  EXPECT_EQ(sink.faults, std::vector<std::string>{});
  EXPECT_LE(sink.delivered, static_cast<int>(kHeight / 2));
  for (int y = 0; y < sink.delivered; ++y) ASSERT_EQ(sink.rows[y], samples_of(l, rows[y])) << "row " << y;
}

TEST_P(PngStream, ASinkThatRefusesGetsNoRow) {
  const auto& [layout, threads, targets] = GetParam();
  const support::PngLayout l = layout_of(layout);
  const std::string file =
      support::png_file(l, support::zlib_compress(support::png_scanlines(l, picture(l), filter_of)));
  Recorder sink(targets, true);
  std::string error;
  EXPECT_EQ(read(file, sink, error, threads), Fast::kFailed);
  EXPECT_EQ(error, "no room for it here");
  EXPECT_EQ(sink.asked, 0);
  EXPECT_EQ(sink.delivered, 0);
}

const Layout kLayouts[] = {{"Grey16", 16, 0}, {"Grey8", 8, 0}, {"Rgb8", 8, 2}, {"GreyAlpha16", 16, 4}};

INSTANTIATE_TEST_SUITE_P(Layouts, PngStream,
                         testing::Combine(testing::ValuesIn(kLayouts), testing::Values(1, 2),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Layout, int, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) + "On" +
                                  std::to_string(std::get<1>(info.param)) + "Threads" +
                                  (std::get<2>(info.param) ? "InPlace" : "Copied");
                         });

}  // namespace
