// The PNG writer: every layout decodes to the rows given (by libpng and by
// Pillow), the file's bytes do not depend on the number of threads, and a
// failing sink or missing rows fail the file.
#include "formats/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/peers.h"
#include "support/run.h"

namespace {

// The rows of a PNG file as stored (16-bit samples big-endian), decoded
// by libpng without transformations; empty when libpng refuses the file.
struct Decoded {
  // These defaults are also what a refused file gives: a width of 0 matches no test picture, and
  // -1 is no PNG colour type.
  int width = 0, height = 0, channels = 0, bit_depth = 0, colour_type = -1;
  int palette_size = 0;
  std::vector<std::uint8_t> rows;
  std::string warning;
};

// A read position in a file held by the caller; the bytes are borrowed and must outlive the
// decoding.
struct Memory {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

// The error callback must not return to libpng, so it jumps to the setjmp below. The warning
// callback stores its text in `d`, reached through the error pointer, and decoding goes on; a
// later warning replaces an earlier one.
Decoded decode(const std::vector<std::uint8_t>& file) {
  Decoded d;
  png_structp png = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, &d, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp p, png_const_charp m) { static_cast<Decoded*>(png_get_error_ptr(p))->warning = m; });
  png_infop info = png_create_info_struct(png);
  Memory in{&file};
  std::vector<std::uint8_t> rows;
  // Entered when the error callback jumps back here. The caller gets an empty result, not the
  // half-filled `d`.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  // Asking for more bytes than are left is an error, so a file cut short is refused instead of
  // being read past its end.
  png_set_read_fn(png, &in, [](png_structp p, png_bytep out, png_size_t n) {
    auto* m = static_cast<Memory*>(png_get_io_ptr(p));
    if (m->at + n > m->bytes->size()) png_error(p, "short");
    std::memcpy(out, m->bytes->data() + m->at, n);
    m->at += n;
  });
  png_read_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  d.channels = png_get_channels(png, info);
  d.bit_depth = png_get_bit_depth(png, info);
  d.colour_type = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  if (d.colour_type == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &palette, &d.palette_size);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  d.rows.resize(row_bytes * d.height);
  for (int y = 0; y < d.height; ++y) png_read_row(png, d.rows.data() + y * row_bytes, nullptr);
  // Reading on through IEND lets libpng also report trouble in the chunks after the last row.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

// Rows that are not all alike: a gradient under noise, so that some bands
// compress and some do not.
std::vector<std::uint8_t> test_rows(std::size_t row_bytes, int height) {
  std::vector<std::uint8_t> rows(row_bytes * height);
  std::uint32_t s = 12345;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The arithmetic wraps at 32 bits and the start value is fixed, so the same size gives the
    // same rows on each call.
    s = s * 1103515245u + 12345u;
    // Rows 0, 3, 6 and so on are noise. The others rise by 7 from row to row and wrap at 256: with
    // 61 bytes to a row, row 1 runs from 7 to 13.
    rows[i] = static_cast<std::uint8_t>(i / row_bytes % 3 == 0 ? (s >> 24) : i * 7 / row_bytes);
  }
  return rows;
}

// One picture layout; `name` becomes the end of the test's name, so it must be unique and hold
// only letters, digits or underscores.
struct Case {
  const char* name;
  int width, height, channels, bit_depth;
  bool palette;
};

// Small pictures take one band; 500 x 300 RGB at 16 bits some eleven.
const Case kCases[] = {
    {"OnePixel", 1, 1, 1, 8, false},   {"Grey", 61, 40, 1, 8, false},     {"GreyAlpha", 33, 20, 2, 8, false},
    {"Rgb", 500, 300, 3, 8, false},    {"Rgba", 70, 90, 4, 8, false},     {"Grey16", 1000, 400, 1, 16, false},
    {"Rgb16", 500, 300, 3, 16, false}, {"Palette", 640, 480, 1, 8, true}, {"TallThin", 2, 60000, 1, 8, false},
};

class PngWriterLayouts : public testing::TestWithParam<Case> {};

// Writes the same rows with 1, 3 and 8 threads, decodes each file, and compares its bytes with
// those of the first run.
TEST_P(PngWriterLayouts, DecodesToTheRowsOnAnyNumberOfThreads) {
  const Case& c = GetParam();
  formats::PngLayout layout;
  layout.width = c.width;
  layout.height = c.height;
  layout.channels = c.channels;
  layout.bit_depth = c.bit_depth;
  if (c.palette)
    for (int i = 0; i < 16; ++i)
      layout.palette.push_back({static_cast<std::uint8_t>(i * 16), 0, static_cast<std::uint8_t>(255 - i)});
  // A 16-bit sample takes two bytes, so a row of Rgb16 has 500 * 3 * 2 = 3000. The test bytes
  // count as big-endian samples already, which lets them be compared with the decoded rows
  // unswapped.
  const std::size_t row_bytes = static_cast<std::size_t>(c.width) * c.channels * (c.bit_depth / 8);
  std::vector<std::uint8_t> rows = test_rows(row_bytes, c.height);
  if (c.palette)
    for (auto& v : rows) v %= 16;

  std::vector<std::uint8_t> first;
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    // Given a few rows at a time, with a stride wider than the row.
    const std::size_t stride = row_bytes + 5;
    // The five bytes after each row stay zero and belong to no pixel; a writer that ignored the
    // stride would mix them into the picture.
    std::vector<std::uint8_t> spread(stride * c.height);
    for (int y = 0; y < c.height; ++y)
      std::memcpy(spread.data() + y * stride, rows.data() + y * row_bytes, row_bytes);
    std::vector<std::uint8_t> file;
    auto w = formats::PngWriter::start(
        layout,
        [&](const std::uint8_t* p, std::size_t n) {
          file.insert(file.end(), p, p + n);
          return true;
        },
        formats::PngWriteOptions{threads, 1});
    ASSERT_TRUE(w) << w.error().message();
    // The last call takes what is left: for 40 rows, the one at row 35 passes 5.
    for (int y = 0; y < c.height; y += 7)
      ASSERT_TRUE((*w)->write_rows(spread.data() + y * stride, std::min(7, c.height - y),
                                   static_cast<std::ptrdiff_t>(stride)));
    ASSERT_TRUE((*w)->finish());

    const Decoded d = decode(file);
    // A refused file has an empty warning as well, so it is the size checks below that catch it.
    EXPECT_EQ(d.warning, "");
    ASSERT_EQ(d.width, c.width);
    ASSERT_EQ(d.height, c.height);
    EXPECT_EQ(d.bit_depth, c.bit_depth);
    EXPECT_EQ(d.colour_type == PNG_COLOR_TYPE_PALETTE, c.palette);
    if (c.palette) {
      EXPECT_EQ(d.palette_size, 16);
    }
    EXPECT_TRUE(d.rows == rows);
    // The one-thread run comes first and sets the bytes that the other runs must repeat.
    if (first.empty()) first = file;
    EXPECT_TRUE(file == first) << "the bytes changed with the number of threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PngWriterLayouts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Another decoder sees the same pixels in a file of many bands.
TEST(PngWriter, PillowReadsManyBands) {
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is not installed";
  support::TempDir dir;
  formats::PngLayout layout;
  layout.width = 700;
  layout.height = 500;
  layout.channels = 3;
  const std::vector<std::uint8_t> rows = test_rows(700 * 3, 500);
  auto file = formats::encode_png(layout, rows.data(), 700 * 3, formats::PngWriteOptions{4, 1});
  ASSERT_TRUE(file);
  const auto path = dir.path() / "bands.png";
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before Pillow opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
  EXPECT_TRUE(support::pillow_pixels(path, "RGB") == std::string(rows.begin(), rows.end()));
}

// Parts written apart and joined end to end as a joiner joins them: each
// part's checksum chunk dropped, and the stream's Adler-32 (in the last
// image data chunk) combined from them. With parts cut where the writer's
// own bands end, that is the file of one writer; cut anywhere, the same
// rows.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // PNG stores its numbers with the high byte first. The caller makes sure that four bytes exist
  // from `at` on.
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

void put32_at(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

// `cuts` holds ascending row numbers from 0 to the height; part i covers the rows from cuts[i] up
// to but not including cuts[i + 1]. The parts are written in order into one buffer, which is then
// walked chunk by chunk to build the file.
std::vector<std::uint8_t> joined_parts(const formats::PngLayout& layout,
                                       const std::vector<std::uint8_t>& rows, const std::vector<int>& cuts,
                                       int threads) {
  // `rows` must hold the whole picture without padding, or this division gives a wrong row size.
  const std::size_t row_bytes = rows.size() / static_cast<std::size_t>(layout.height);
  std::vector<std::uint8_t> parts;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    formats::PngWriteOptions options{threads, 1, cuts[i], cuts[i + 1]};
    auto w = formats::PngWriter::start(
        layout,
        [&](const std::uint8_t* p, std::size_t n) {
          parts.insert(parts.end(), p, p + n);
          return true;
        },
        options);
    EXPECT_TRUE(w) << w.error().message();
    if (!w) return {};
    EXPECT_TRUE((*w)->write_rows(rows.data() + cuts[i] * row_bytes, cuts[i + 1] - cuts[i],
                                 static_cast<std::ptrdiff_t>(row_bytes)));
    EXPECT_TRUE((*w)->finish());
  }
  // The eight-byte PNG signature is copied once. The walk below expects chunks from there on, so
  // no later part may bring a signature of its own.
  std::vector<std::uint8_t> file(parts.begin(), parts.begin() + 8);
  std::size_t last_idat = 0, sums = 0;
  uLong adler = 1;
  // A chunk is a length, a type, n bytes of data and a CRC, thus 12 + n bytes in all.
  for (std::size_t at = 8; at + 12 <= parts.size();) {
    const std::size_t n = get32(parts, at);
    if (std::memcmp(&parts[at + 4], formats::kPartChunk, 4) == 0) {
      EXPECT_EQ(n, 12u);
      // The checksum chunk's data is the part's Adler-32, then the number of bytes it covers as 64
      // bits, high half first.
      const std::uint64_t length = (std::uint64_t{get32(parts, at + 12)} << 32) | get32(parts, at + 16);
      // The first sum is taken as it is. Each later one is appended with its length, so the chunks
      // must be met in the order of the rows.
      adler = sums++ ? adler32_combine(adler, get32(parts, at + 8), static_cast<z_off_t>(length))
                     : get32(parts, at + 8);
    } else {
      // This is the offset in the joined file, taken before the chunk is appended, so it points at
      // the chunk's length field.
      if (std::memcmp(&parts[at + 4], "IDAT", 4) == 0) last_idat = file.size();
      file.insert(file.end(), parts.begin() + static_cast<std::ptrdiff_t>(at),
                  parts.begin() + static_cast<std::ptrdiff_t>(at + 12 + n));
    }
    at += 12 + n;
  }
  std::size_t want = 0;  // a checksum chunk for each part that has rows and is not the whole picture
  // The cuts 0, 261, 261, 522, 700 want three checksum chunks, as the empty part has none; 0, 700,
  // 700 want none, as one part is the whole picture.
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    want += cuts[i] < cuts[i + 1] && (cuts[i] > 0 || cuts[i + 1] < layout.height);
  EXPECT_EQ(sums, want);
  if (sums == 0) return file;
  const std::size_t n = get32(file, last_idat);
  // The Adler-32 is the last four bytes of the zlib stream, here the end of the last IDAT's data.
  put32_at(file, last_idat + 8 + n - 4, static_cast<std::uint32_t>(adler));
  // The CRC covers the chunk's type and data, hence n + 4 bytes, and must be computed after the
  // new Adler-32 is in place.
  put32_at(file, last_idat + 8 + n,
           static_cast<std::uint32_t>(crc32(0, &file[last_idat + 4], static_cast<uInt>(n + 4))));
  return file;
}

TEST(PngWriter, PartsJoinedAreThePicturesFile) {
  formats::PngLayout layout;
  layout.width = 1000;
  layout.height = 700;  // bands of 261 rows
  const std::vector<std::uint8_t> rows = test_rows(1000, 700);
  const auto whole = formats::encode_png(layout, rows.data(), 1000);
  ASSERT_TRUE(whole);
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    // An empty part (261 to 261) writes nothing.
    EXPECT_TRUE(joined_parts(layout, rows, {0, 261, 261, 522, 700}, threads) == *whole);
    // These cuts fall inside bands or leave an empty part at the end, so only the decoded rows are
    // compared, not the file's bytes.
    for (const auto& cuts :
         std::vector<std::vector<int>>{{0, 1, 700}, {0, 100, 350, 699, 700}, {0, 700, 700}}) {
      const Decoded d = decode(joined_parts(layout, rows, cuts, threads));
      EXPECT_EQ(d.warning, "");
      EXPECT_TRUE(d.rows == rows) << "cut at " << cuts[1];
    }
  }
  // A part whose first row lies after its end is refused at the start.
  EXPECT_FALSE(formats::PngWriter::start(
      layout, [](const std::uint8_t*, std::size_t) { return true; },
      formats::PngWriteOptions{1, 1, 300, 200}));
}

TEST(PngWriter, FailingSinkOrMissingRowsFailTheFile) {
  formats::PngLayout layout;
  layout.width = 600;
  layout.height = 600;
  const std::vector<std::uint8_t> rows = test_rows(600, 600);
  for (const int threads : {1, 4}) {
    std::size_t written = 0;
    auto w = formats::PngWriter::start(
        layout,
        [&](const std::uint8_t*, std::size_t n) {
          written += n;
          // The total only grows, so once a write brings it to 1000 or more, that write and all
          // later ones fail.
          return written < 1000;  // the disk fills after the header
        },
        formats::PngWriteOptions{threads, 1});
    ASSERT_TRUE(w);
    // The failure may show here or only in finish(), so this result is kept rather than asserted.
    // finish() must report the error in either case.
    const bool rows_ok = static_cast<bool>((*w)->write_rows(rows.data(), 600, 600));
    const auto finished = (*w)->finish();
    EXPECT_FALSE(rows_ok && finished.ok());
    EXPECT_NE(finished.error().message().find("writing failed"), std::string::npos);
  }
  auto w = formats::PngWriter::start(layout, [](const std::uint8_t*, std::size_t) { return true; });
  ASSERT_TRUE(w);
  ASSERT_TRUE((*w)->write_rows(rows.data(), 599, 600));
  const auto finished = (*w)->finish();
  ASSERT_FALSE(finished.ok());
  EXPECT_EQ(finished.error().message(), "the picture's rows stop short: 599 of 600");
  // Two more rows would make 601 of 600, and finish() has already been called.
  EXPECT_FALSE((*w)->write_rows(rows.data(), 2, 600).ok());
  layout.bit_depth = 4;
  EXPECT_FALSE(formats::PngWriter::start(layout, [](const std::uint8_t*, std::size_t) { return true; }));
}

}  // namespace
