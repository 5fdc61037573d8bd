// Binary Netpbm rows as the batch command takes them: every sample scaled
// to the full range of its depth (exact for 255 and 65535, rounded for
// other maxvals), the rows in order, and grey depth maps at full range
// made straight in the rows a receiver offers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/netpbm_reader.h"
#include "formats/picture_sink.h"

namespace {

constexpr int kWidth = 37, kHeight = 5;

// Sample x of row y before scaling, below maxval + 1.
long sample(int x, int y, long maxval) {
  return (x * 977L + y * 6151L + x * y * 31L) % (maxval + 1);
}

class Rows : public formats::PictureSink {
 public:
  explicit Rows(bool offer) : offer_(offer) {}
  base::Result<> begin(const formats::PictureShape& s) override {
    shape = s;
    rows.assign(static_cast<std::size_t>(s.height),
                std::vector<std::uint16_t>(static_cast<std::size_t>(s.width)));
    return {};
  }
  std::uint16_t* row_target(int y) override {
    return offer_ ? rows[static_cast<std::size_t>(y)].data() : nullptr;
  }
  void row(int y, const std::uint16_t* samples) override {
    auto& r = rows[static_cast<std::size_t>(y)];
    if (samples == r.data()) {
      ++in_place;
    } else {
      r.assign(samples, samples + r.size());
    }
    order.push_back(y);
  }
  formats::PictureShape shape;
  std::vector<std::vector<std::uint16_t>> rows;
  std::vector<int> order;
  int in_place = 0;

 private:
  bool offer_;
};

struct Case {
  const char* name;
  const char* magic;  // P5, or P7 (a PAM of depth 1)
  long maxval;
  bool as_is;  // the samples are taken unscaled
};

class NetpbmRows : public testing::TestWithParam<Case> {};

TEST_P(NetpbmRows, SamplesScaledExactlyAndFullRangeGreyInPlace) {
  const Case c = GetParam();
  std::string file = std::string(c.magic) + "\n";
  if (std::string(c.magic) == "P7")
    file += "WIDTH " + std::to_string(kWidth) + "\nHEIGHT " + std::to_string(kHeight) + "\nDEPTH 1\nMAXVAL " +
            std::to_string(c.maxval) + "\nTUPLTYPE GRAYSCALE\nENDHDR\n";
  else
    file += std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n" + std::to_string(c.maxval) + "\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const long v = sample(x, y, c.maxval);
      if (c.maxval > 255) file += static_cast<char>(v >> 8);
      file += static_cast<char>(v & 255);
    }
  for (const bool offer : {false, true}) {
    std::FILE* in = fmemopen(file.data(), file.size(), "rb");
    ASSERT_NE(in, nullptr);
    Rows rows(offer);
    const auto read = formats::read_netpbm_picture(in, static_cast<long long>(file.size()), rows);
    std::fclose(in);
    ASSERT_TRUE(read) << read.error().message();
    const long top = c.maxval > 255 ? 65535 : 255;
    EXPECT_EQ(rows.shape.max_value, top);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (rows.rows[y][x] != (sample(x, y, c.maxval) * top + c.maxval / 2) / c.maxval) ++wrong;
    EXPECT_EQ(wrong, 0) << (offer ? "rows offered" : "rows of its own");
    EXPECT_EQ(rows.order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rows.in_place, offer && c.as_is ? kHeight : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, NetpbmRows,
                         testing::Values(Case{"Grey16", "P5", 65535, true}, Case{"Grey8", "P5", 255, true},
                                         Case{"Pam16", "P7", 65535, true},
                                         Case{"Maxval1000", "P5", 1000, false},
                                         Case{"Maxval15", "P5", 15, false}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
