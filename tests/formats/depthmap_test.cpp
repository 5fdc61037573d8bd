/*
 * Checks the depth map encoder against expected header and pixel bytes, then through the Targa
 * reader, which must give back the levels that went in.
 */
#include <gtest/gtest.h>

#include "formats/depth_map_file.h"
#include "formats/targa_level_reader.h"
#include "formats/tga_bytes.h"
#include "geometry/geometry.h"

using namespace formats;

TEST(DepthMapFile, SizeHeaderAndBytesAreLevelsTimes16) {
  std::vector<std::int8_t> levels(kDepthMapPixels);
  // 7 shares no factor with 16, so 16 neighbours in a row take all the levels 0 to 15.
  for (long i = 0; i < kDepthMapPixels; ++i) levels[i] = static_cast<std::int8_t>((i * 7 + i / 572) % 16);
  std::vector<std::uint8_t> out(kDepthMapFileSize);
  encode_depth_map(levels.data(), out.data());
  EXPECT_EQ(out.size(), 265998u);
  EXPECT_EQ(tgatest::header_bytes(make_tga_header(kTgaTypeGrey, 572, 465)),
            std::string(reinterpret_cast<const char*>(out.data()), kTgaHeaderSize));
  // Level 15 becomes 240, still within a byte; the ASSERT stops at the first wrong pixel.
  for (long i = 0; i < kDepthMapPixels; ++i) ASSERT_EQ(out[kTgaHeaderSize + i], levels[i] * 16) << i;
}

TEST(DepthMapFile, LoadsBackToTheSameLevels) {
  std::vector<std::int8_t> levels(kDepthMapPixels);
  for (long i = 0; i < kDepthMapPixels; ++i) levels[i] = static_cast<std::int8_t>((i / 3 + i / 1000) % 16);
  std::vector<std::uint8_t> out(kDepthMapFileSize);
  encode_depth_map(levels.data(), out.data());
  std::FILE* f = tgatest::stream_of(std::string(out.begin(), out.end()));
  const TgaHeader h = tga_read_header(f);
  ASSERT_TRUE(tga_pair_supported(h));
  // -1 is no level the pattern makes, so a pixel left unwritten fails the final comparison.
  std::vector<std::int8_t> back(kDepthMapPixels, -1);
  tga_read_levels(f, h, tga_one_to_one(), back.data(), geometry::kAreaWidth, geometry::kAreaHeight);
  std::fclose(f);
  EXPECT_EQ(back, levels);
}
