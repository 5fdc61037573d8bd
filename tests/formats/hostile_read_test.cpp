// Readers against files made to hurt: a 4 GB sparse Targa file, PNG files
// far taller than the area or larger than any limit. What is read stays
// bounded by what can be used, whatever the header claims.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formats/picture_limits.h"
#include "formats/png_reader.h"
#include "formats/targa_level_reader.h"
#include "formats/tga_bytes.h"
#include "support/hostile_files.h"

using namespace formats;
using tgatest::header;
using tgatest::header_bytes;

namespace {

constexpr int kW = 572, kH = 465;

struct Levels {
  std::vector<std::int8_t> cells;
  std::uint64_t bytes_read = 0;
};

Levels read_stream(const std::string& head, std::uint64_t size, const TgaPlacement& place, int width,
                   int height, bool seekable) {
  hostile::SparseStream s{head, size};
  std::FILE* f = hostile::open_sparse(s, seekable);
  Levels out;
  out.cells.assign(static_cast<std::size_t>(width) * height, -1);
  const TgaHeader h = tga_read_header(f);
  tga_skip_extras(f, h);
  tga_read_levels(f, h, place, out.cells.data(), width, height);
  std::fclose(f);
  out.bytes_read = s.bytes_read;
  return out;
}

}  // namespace

TEST(HostileTarga, AHugeSparsePictureIsReadOnlyWhereItIsUsed) {
  // 65535 x 65535 grey is 4 GiB, in colour 12 GiB of zeros.
  struct Case {
    int type, depth;
    bool top;
    int xspan, yspan;  // -1: one to one
  } cases[] = {{3, 8, true, -1, -1},   {3, 8, false, -1, -1},   {2, 24, true, -1, -1},
               {2, 24, false, -1, -1}, {3, 8, false, 571, 464}, {2, 24, true, 571, 464},
               {2, 24, false, 9, 9},   {3, 8, true, 0, 0}};
  for (const Case& c : cases) {
    const std::string head = header_bytes(header(c.type, c.depth, 65535, 65535, c.top));
    const std::uint64_t size = head.size() + 65535ull * 65535ull * (c.type == 2 ? 3 : 1);
    const bool box = c.xspan >= 0;
    const int width = box ? c.xspan + 1 : kW, height = box ? c.yspan + 1 : kH;
    const TgaPlacement place = box ? tga_fit_box(c.xspan, c.yspan, 65535, 65535) : tga_one_to_one();
    const Levels l = read_stream(head, size, place, width, height, true);
    // At most one row span per cell row: far below the file's gigabytes.
    EXPECT_LT(l.bytes_read, 100ull << 20) << "type " << c.type << " top " << c.top << " box " << c.xspan;
    for (std::int8_t v : l.cells) ASSERT_EQ(v, 0) << "type " << c.type << " box " << c.xspan;
  }
}

// Seeking to the rows and columns that are used must paint exactly what
// reading the stream through does, short files included.
TEST(HostileTarga, ReadingOnlyTheUsedPixelsPaintsWhatReadingThroughPaints) {
  std::mt19937 rng(12);
  for (int n = 0; n < 300; ++n) {
    const bool colour = rng() % 2;
    const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 40);
    const bool top = rng() % 2;
    std::string file = header_bytes(header(colour ? 2 : 3, colour ? 24 : 8, w, h, top));
    const std::size_t full = static_cast<std::size_t>(w) * h * (colour ? 3 : 1);
    for (std::size_t i = 0; i < full; ++i) file.push_back(static_cast<char>(rng()));
    file.resize(file.size() - rng() % (full + 1) * (rng() % 3 == 0));  // sometimes cut short
    const bool box = rng() % 3 != 0;
    const int xspan = static_cast<int>(rng() % 60), yspan = static_cast<int>(rng() % 60);
    const int width = box ? xspan + 1 : 1 + static_cast<int>(rng() % 50);
    const int height = box ? yspan + 1 : 1 + static_cast<int>(rng() % 50);
    const TgaPlacement place = box ? tga_fit_box(xspan, yspan, w, h) : tga_one_to_one();
    const Levels seeking = read_stream(file, file.size(), place, width, height, true);
    const Levels through = read_stream(file, file.size(), place, width, height, false);
    ASSERT_EQ(seeking.cells, through.cells)
        << "case " << n << ": " << w << "x" << h << (colour ? " colour" : "") << " box " << box << " "
        << xspan << "x" << yspan;
  }
}

TEST(HostilePng, ATallPictureIsDecodedOnlyAsFarAsTheAreaReaches) {
  const std::string file = hostile::png_flat_grey(1000, 65535, 0x50);
  std::FILE* f = tgatest::stream_of(file);
  std::vector<std::int8_t> cells(kW * kH, -1);
  const auto read = read_png_levels(f, cells.data(), kW, kH);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_LT(std::ftell(f), static_cast<long>(file.size() / 10)) << "rows below the area were read";
  std::fclose(f);
  for (std::int8_t v : cells) ASSERT_EQ(v, 5);
}

TEST(HostilePng, PicturesBeyondTheLimitAreRefusedBeforeDecoding) {
  for (std::uint32_t side : {kMaxPictureSide + 1, 100000u}) {
    // No pixel data at all: the header alone must be enough to refuse.
    const std::string file = hostile::kPngSignature + hostile::png_grey_header(side, 7);
    std::FILE* f = tgatest::stream_of(file);
    std::vector<std::int8_t> cells(kW * kH, -1);
    const auto read = read_png_levels(f, cells.data(), kW, kH);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message().find("too large"), std::string::npos) << read.error().message();
    std::fclose(f);
  }
}

TEST(HostilePng, AChunkThatLiesAboutItsLengthIsRefused) {
  const std::string file = hostile::png_text_bomb();
  ASSERT_EQ(file.size(), 44u);
  std::FILE* f = tgatest::stream_of(file);
  std::vector<std::int8_t> cells(kW * kH, -1);
  const auto read = read_png_levels(f, cells.data(), kW, kH);
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message().find("PNG"), std::string::npos) << read.error().message();
  std::fclose(f);
}
