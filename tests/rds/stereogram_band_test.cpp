// One stereogram made in bands of rows apart, as the page's workers make
// it: the parts joined end to end are the file of one run, for every kind
// of dots, pattern pictures, oversampling, guides and levels, in Targa
// and in PNG.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "rds/free_run.h"
#include "rds/options.h"
#include "rds/output_plan.h"
#include "rds/stereogram_job.h"
#include "rds_fixtures.h"
#include "support/run.h"

namespace {

// Makes the command line's stereogram as band `index` of `count` (count
// 1: the whole) into `output`; the exit status.
int make_band(const std::vector<std::string>& args, const std::string& output, int index, int count) {
  std::vector<const char*> argv = {"tessaro-rds", "--jobs=1"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(output.c_str());
  rds::Options opt;
  if (!rds::parse_options(static_cast<int>(argv.size()), argv.data(), opt)) return -1;
  auto jobs = rds::plan_jobs(opt);
  if (!jobs || !rds::can_cut(opt, *jobs)) return -2;
  stereo::FreeParams params;
  rds::FreePictures pictures;
  if (const int s = rds::free_params(opt, params, pictures); s != 0) return s;
  rds::Job job = jobs->front();
  job.band = rds::RowBand{index, count};
  return rds::make_stereogram(params, job, 1);
}

// The image data of a PNG file inflated, its checksum left unread (a
// joiner sets it).
std::string image_data(const std::string& file) {
  std::string z;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const auto b = [&](std::size_t i) {
      return static_cast<std::size_t>(static_cast<unsigned char>(file[i]));
    };
    const std::size_t n = (b(at) << 24) | (b(at + 1) << 16) | (b(at + 2) << 8) | b(at + 3);
    if (file.compare(at + 4, 4, "IDAT") == 0) z += file.substr(at + 8, n);
    at += 12 + n;
  }
  if (z.size() < 6) return {};
  z_stream s{};
  if (inflateInit2(&s, -15) != Z_OK) return {};
  std::string out(1 << 16, '\0');
  std::size_t used = 0;
  s.next_in = reinterpret_cast<Bytef*>(z.data() + 2);
  s.avail_in = static_cast<uInt>(z.size() - 2);
  int r = Z_OK;
  while (r == Z_OK) {
    if (used == out.size()) out.resize(out.size() * 2);
    s.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    s.avail_out = static_cast<uInt>(out.size() - used);
    r = inflate(&s, Z_NO_FLUSH);
    used = out.size() - s.avail_out;
  }
  inflateEnd(&s);
  if (r != Z_STREAM_END) return {};
  out.resize(used);
  return out;
}

struct BandCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<int> counts = {3, 7};  // of bands
};

class StereogramBands : public testing::TestWithParam<BandCase> {};

TEST_P(StereogramBands, JoinedPartsAreTheWholeFile) {
  support::TempDir dir;
  const auto depth = dir.write("d.tga", rdstest::grey_tga());
  dir.write("pat.tga", rdstest::color_tga());
  std::vector<std::string> args = GetParam().args;
  for (auto& a : args) {
    if (a == "IN") a = depth.string();
    if (a.rfind("--pattern=PAT", 0) == 0) a = "--pattern=" + (dir / "pat.tga").string();
  }
  for (const std::string ext : {".tga", ".png"}) {
    SCOPED_TRACE(ext);
    const std::string whole = (dir / ("whole" + ext)).string();
    ASSERT_EQ(make_band(args, whole, 0, 1), 0);
    for (const int count : GetParam().counts) {
      std::string joined;
      for (int i = 0; i < count; ++i) {
        const std::string part = (dir / ("part" + std::to_string(i) + ext)).string();
        ASSERT_EQ(make_band(args, part, i, count), 0) << "band " << i << " of " << count;
        joined += dir.read("part" + std::to_string(i) + ext);
      }
      const std::string file = dir.read("whole" + ext);
      if (ext == ".tga") {
        EXPECT_TRUE(joined == file) << count << " bands";
      } else {
        // The same chunks around the image data, the same rows in it.
        EXPECT_EQ(joined.substr(0, 33), file.substr(0, 33));
        EXPECT_EQ(joined.substr(joined.size() - 12), file.substr(file.size() - 12));
        const std::string rows = image_data(file);
        EXPECT_FALSE(rows.empty());
        EXPECT_TRUE(image_data(joined) == rows) << count << " bands";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StereogramBands,
    // More bands than rows: the last ones are empty.
    testing::Values(
        BandCase{"BlackAndWhite", {"--size=300x60", "IN"}, {3, 7, 64}},
        BandCase{"ColourOversampledGuides",
                 {"--size=320x240", "--pattern=colour", "--oversample=3", "--guides=top", "IN"}},
        BandCase{"PictureLevelsLeftLinking",
                 {"--size=310x190", "--pattern=PAT", "--levels=8", "--linking=left", "--cross-eyed", "IN"}},
        BandCase{"SuperColoursBottomGuides", {"--size=256x333", "--kind=super", "--guides=bottom", "IN"}}),
    [](const testing::TestParamInfo<BandCase>& i) { return std::string(i.param.name); });

// Only one stereogram of the free generator on one thread into a file
// is cut: anything else is made whole by the first band's run.
TEST(StereogramBands, OnlyOneFreeStereogramIsCut) {
  const auto cut = [](std::vector<const char*> args) {
    args.insert(args.begin(), "tessaro-rds");
    rds::Options opt;
    if (!rds::parse_options(static_cast<int>(args.size()), args.data(), opt)) return false;
    const auto jobs = rds::plan_jobs(opt);
    return jobs && rds::can_cut(opt, *jobs);
  };
  EXPECT_TRUE(cut({"--size=300x200", "--jobs=1", "d.tga", "o.png"}));
  EXPECT_FALSE(cut({"--size=300x200", "--jobs=2", "d.tga", "o.png"}));
  EXPECT_FALSE(cut({"--jobs=1", "d.tga", "o.tga"}));  // the classic picture
  EXPECT_FALSE(cut({"--size=300x200", "--jobs=1", "d.tga", "-"}));
  EXPECT_FALSE(cut({"--size=300x200", "--jobs=1", "--depth-map=m.png", "d.tga", "o.tga"}));
}

}  // namespace
