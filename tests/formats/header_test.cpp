/*
 * Holds the Targa header code to literal bytes and small tables. Encoding is compared with whole
 * headers byte for byte, decoding with a header whose fields differ from one another, and the two
 * together with a round trip that must lose nothing. The table tests then fix which pairs of image
 * type and pixel depth are accepted, and how many bytes lie between header and pixels.
 */
#include <gtest/gtest.h>

#include "formats/tga_bytes.h"

using namespace formats;

// Sizes are stored low byte first: 572 is 0x23C, so 3C 02, and 465 is 0x1D1, so D1 01.
TEST(TgaHeader, WritersHeadersHaveTheDocumentedBytes) {
  struct Case {
    std::uint8_t type;
    int width, height;
    std::vector<int> bytes;
  } cases[] = {
      {kTgaTypeGrey, 572, 465, {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3C, 0x02, 0xD1, 0x01, 8, 0x20}},
      {kTgaTypeGrey, 640, 480, {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 8, 0x20}},
      {kTgaTypeTrueColor, 640, 480, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 24, 0x20}},
  };
  for (const Case& c : cases) {
    std::uint8_t out[kTgaHeaderSize];
    encode_tga_header(make_tga_header(c.type, c.width, c.height), out);
    EXPECT_EQ(std::vector<int>(out, out + kTgaHeaderSize), c.bytes) << c.width << "x" << c.height;
  }
}

TEST(TgaHeader, DecodeReadsEveryFieldLittleEndian) {
  const std::uint8_t in[kTgaHeaderSize] = {7,    1,    2,    9,    8,    7,    6,    5,  0x34,
                                           0x12, 0x78, 0x56, 0xFF, 0xFF, 0x01, 0x00, 24, 0x28};
  const TgaHeader h = decode_tga_header(in);
  EXPECT_EQ(h.id_length, 7);
  EXPECT_EQ(h.colormap_type, 1);
  EXPECT_EQ(h.image_type, 2);
  EXPECT_EQ(h.colormap_spec[0], 9);
  EXPECT_EQ(h.colormap_spec[4], 5);
  EXPECT_EQ(h.x_origin, 0x1234);
  EXPECT_EQ(h.y_origin, 0x5678);
  EXPECT_EQ(h.width, 65535);
  EXPECT_EQ(h.height, 1);
  EXPECT_EQ(h.pixel_depth, 24);
  EXPECT_TRUE(tga_top_to_bottom(h));
  std::uint8_t back[kTgaHeaderSize];
  encode_tga_header(h, back);
  // The last byte, 0x28, has a bit set besides the 0x20 row-order flag, so the round trip fails if
  // encoding rebuilds that byte from the flag alone.
  EXPECT_EQ(std::vector<int>(back, back + kTgaHeaderSize), std::vector<int>(in, in + kTgaHeaderSize));
}

TEST(TgaHeader, OnlyGrey8AndColor24AreSupported) {
  struct Case {
    int type, depth;
    bool ok;
  } cases[] = {
      {3, 8, true},  {2, 24, true},  {2, 8, false},  {3, 24, false}, {10, 24, false}, {11, 8, false},
      {1, 8, false}, {3, 16, false}, {2, 32, false}, {2, 16, false}, {0, 0, false},   {255, 255, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tga_pair_supported(tgatest::header(c.type, c.depth, 1, 1)), c.ok) << c.type << "/" << c.depth;
}

TEST(TgaHeader, ExtraBytesCountIdFieldAndPresentColourMapOnly) {
  struct Case {
    int id, maptype, maplen, entrybits;
    long extra;
  } cases[] = {
      {0, 0, 0, 0, 0},       {12, 0, 0, 0, 12},  {0, 1, 256, 24, 768}, {3, 1, 2, 15, 7},
      {0, 1, 300, 32, 1200}, {0, 0, 256, 24, 0},  // map type 0: the colour map fields mean nothing
  };
  for (const Case& c : cases) {
    TgaHeader h = tgatest::header(2, 24, 1, 1);
    h.id_length = static_cast<std::uint8_t>(c.id);
    h.colormap_type = static_cast<std::uint8_t>(c.maptype);
    // The map length goes in low byte first: 300 gives 0x2C, then 1. Entries round up to whole
    // bytes, so 2 entries of 15 bits take 4 bytes, and 3 id bytes make it 7.
    h.colormap_spec[2] = static_cast<std::uint8_t>(c.maplen & 0xFF);
    h.colormap_spec[3] = static_cast<std::uint8_t>(c.maplen >> 8);
    h.colormap_spec[4] = static_cast<std::uint8_t>(c.entrybits);
    EXPECT_EQ(tga_extra_bytes(h), c.extra) << c.id << " " << c.maptype << " " << c.maplen;
  }
}
