// tessaro-rds --reveal of animations as a user runs it: numbered
// stereogram files or a stereogram video in, depth frames out. Every frame
// decodes to its own depth, a range of frames is that part of the whole
// run, frames that are no stereogram come out far, and a run without any
// stereogram, or with a frame that cannot be read, says so in one line and
// leaves the old output as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "animation_fixtures.h"
#include "support/case_name.h"
#include "support/run.h"

namespace {

using namespace animtest;

constexpr int kCount = 6;
const std::string kSeparation = "--separation=40,28";

bool shell(const support::TempDir& dir, const std::string& command) {
  return std::system(("cd '" + dir.path().string() + "' && " + command).c_str()) == 0;
}

bool have_ffmpeg() {
  return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// Stereograms of the moving disc, s0000.tga ... (dots of `kind`).
void stereogram_frames(const support::TempDir& dir, const std::string& kind = "bw") {
  write_depth_frames(dir, kCount);
  const auto r = support::run_rds(dir, {kSeparation, "--pattern=" + kind, "d%04d.pgm", "s%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
}

// The same frames as a lossless video (colour, or grey for grey dots).
void stereogram_video(const support::TempDir& dir, const std::string& kind) {
  ASSERT_NO_FATAL_FAILURE(stereogram_frames(dir, kind));
  const std::string format = kind == "bw" ? "gray" : "bgr0";
  ASSERT_TRUE(shell(dir, "ffmpeg -v error -i s%04d.tga -c:v ffv1 -pix_fmt " + format + " s.mkv"));
}

stereo::RgbImage frame_file(const support::TempDir& dir, const char* pattern, int f) {
  return targa_rgb(dir.read(frame_name(pattern, f)));
}

// Numbered stereograms decode to numbered depth frames, each its own
// frame's depth, with grey and with colour dots.
class RevealFrames : public ::testing::TestWithParam<const char*> {};

TEST_P(RevealFrames, EachFrameGivesItsOwnDepth) {
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(stereogram_frames(dir, GetParam()));
  const auto r = support::run_rds(dir, {"--reveal", kSeparation, "s%04d.tga", "r%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_NE(r.err.find("6 frames decoded"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  double least = 1;
  for (int f = 0; f < kCount; ++f) {
    const double share = revealed_share(frame_file(dir, "r%04d.tga", f), f);
    EXPECT_GE(share, 0.95) << "frame " << f;
    least = std::min(least, share);
  }
  EXPECT_FALSE(dir.exists(frame_name("r%04d.tga", kCount)));
  std::printf("\n--reveal of frame files, %s dots: at least %.1f %% of a frame within a pixel\n", GetParam(),
              100 * least);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RevealFrames, ::testing::Values("bw", "colour"));

// A stereogram video (read in colour) decodes to a depth video.
TEST(RevealVideo, AVideoGivesADepthVideo) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(stereogram_video(dir, "colour"));
  const auto r = support::run_rds(dir, {"--reveal", kSeparation, "--fps=10", "s.mkv", "depth.mkv"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  ASSERT_TRUE(shell(dir, "ffmpeg -v error -i depth.mkv -f rawvideo -pix_fmt rgb24 depth.rgb"));
  const auto frames = raw_frames(dir.read("depth.rgb"), kWidth, kHeight);
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kCount));
  double least = 1;
  for (int f = 0; f < kCount; ++f) least = std::min(least, revealed_share(frames[f], f));
  std::printf("\n--reveal of a colour video to .mkv: at least %.1f %% of a frame within a pixel\n",
              100 * least);
  EXPECT_GE(least, 0.90);  // the depth video is lossy
  ASSERT_TRUE(shell(dir,
                    "ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of csv=p=0 "
                    "depth.mkv > rate"));
  EXPECT_EQ(dir.read("rate"), "10/1\n");
}

// --frames=A-B gives exactly those frames, those of the whole run, from
// files and from a video.
class RevealRange : public ::testing::TestWithParam<const char*> {};

TEST_P(RevealRange, GivesExactlyThoseFrames) {
  const std::string input = GetParam();
  support::TempDir dir;
  if (input == "s.mkv") {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_NO_FATAL_FAILURE(stereogram_video(dir, "bw"));
  } else {
    ASSERT_NO_FATAL_FAILURE(stereogram_frames(dir));
  }
  auto r = support::run_rds(dir, {"--reveal", input, "w%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  r = support::run_rds(dir, {"--reveal", "--frames=2-4", input, "p%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_NE(r.err.find("3 frames decoded"), std::string::npos) << r.err;
  for (int f = 0; f < kCount; ++f) {
    if (f >= 2 && f <= 4) {
      ASSERT_TRUE(dir.exists(frame_name("p%04d.tga", f))) << "frame " << f;
      EXPECT_EQ(dir.read(frame_name("p%04d.tga", f)), dir.read(frame_name("w%04d.tga", f))) << "frame " << f;
    } else {
      EXPECT_FALSE(dir.exists(frame_name("p%04d.tga", f))) << "frame " << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, RevealRange, ::testing::Values("s%04d.tga", "s.mkv"));

// A frame that is no stereogram (a title, a fade) comes out far, and the
// line says which; the others decode as ever.
TEST(RevealFrames, AFrameThatIsNoStereogramComesOutFar) {
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(stereogram_frames(dir));
  dir.write("s0002.tga", pgm16(2));  // the depth map itself (any picture file is read)
  const auto r = support::run_rds(dir, {"--reveal", kSeparation, "s%04d.tga", "r%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_NE(r.err.find("1 frame is no stereogram and came out far (the first: frame 2)"), std::string::npos)
      << r.err;
  const stereo::RgbImage far = frame_file(dir, "r%04d.tga", 2);
  ASSERT_EQ(far.width, kWidth);
  EXPECT_TRUE(std::all_of(far.rgb.begin(), far.rgb.end(), [](std::uint8_t v) { return v == 0; }));
  for (int f : {1, 3}) EXPECT_GE(revealed_share(frame_file(dir, "r%04d.tga", f), f), 0.95) << "frame " << f;
}

// A frame of another size is decoded at its own size and its depth taken
// to the first frame's size.
TEST(RevealFrames, AFrameOfAnotherSizeGivesItsDepthAtTheFirstSize) {
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(stereogram_frames(dir));
  // Frame 3 made at twice the size: the same depth, the same separations.
  const auto made = support::run_rds(dir, {kSeparation, "--size=320x240", "d0003.pgm", "s0003.tga"});
  ASSERT_EQ(made.exit_status, 0) << support::describe(made);
  ASSERT_EQ(frame_file(dir, "s%04d.tga", 3).width, 2 * kWidth);
  const auto r = support::run_rds(dir, {"--reveal", kSeparation, "s%04d.tga", "r%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_GE(revealed_share(frame_file(dir, "r%04d.tga", 3), 3), 0.95);
}

// A still scene (a far box and a raised block over the ground) with the
// disc over it where disc_x says (none when negative): frames of it differ
// in range where the disc is in the picture and where it is not.
constexpr std::uint16_t kBox = 5000, kBlock = 35000;
constexpr int kTopY = 18, kBoxX = 50, kBlockX = 110, kGroundX = 80, kGroundY = 100;

std::string scene(int disc_x) {
  return pgm16_of([disc_x](int x, int y) -> std::uint16_t {
    const int dx = x - disc_x, dy = y - kDiscY;
    if (disc_x >= 0 && dx * dx + dy * dy <= kRadius * kRadius) return kDisc;
    if (y >= 6 && y < 30 && x >= 25 && x < 75) return kBox;
    if (y >= 6 && y < 30 && x >= 85 && x < 135) return kBlock;
    return kGround;
  });
}

// Stereograms s0000.tga ... of the scene with the disc at disc_xs[f].
void scene_frames(const support::TempDir& dir, const std::vector<int>& disc_xs) {
  for (std::size_t f = 0; f < disc_xs.size(); ++f)
    dir.write(frame_name("d%04d.pgm", static_cast<int>(f)), scene(disc_xs[f]));
  const auto r = support::run_rds(dir, {kSeparation, "d%04d.pgm", "s%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
}

// The grey of a revealed frame around (x, y): the middle of a 5 x 5 patch.
int grey_at(const stereo::RgbImage& depth, int x, int y) {
  std::vector<int> patch;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      patch.push_back(depth.rgb[(static_cast<std::size_t>(y + dy) * depth.width + (x + dx)) * 3]);
  std::nth_element(patch.begin(), patch.begin() + 12, patch.end());
  return patch[12];
}

// Without hints every frame's depth spans one range, that of all the
// frames: the ground, the box and the block keep their grey whether the
// disc is in the picture or not, and the disc keeps its own wherever it
// is; from frame files and from a video alike.
class RevealScale : public ::testing::TestWithParam<const char*> {};

TEST_P(RevealScale, OneDepthScaleForAllFrames) {
  const std::string input = GetParam();
  support::TempDir dir;
  const std::vector<int> disc_xs = {50, 80, 110, -1, -1, -1};
  ASSERT_NO_FATAL_FAILURE(scene_frames(dir, disc_xs));
  if (input == "s.mkv") {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(shell(dir, "ffmpeg -v error -i s%04d.tga -c:v ffv1 -pix_fmt gray s.mkv"));
  }
  const auto r = support::run_rds(dir, {"--reveal", input, "r%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_NE(r.err.find("6 frames decoded"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ranges differ"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("beyond"), std::string::npos) << r.err;
  std::vector<stereo::RgbImage> depth;
  for (int f = 0; f < static_cast<int>(disc_xs.size()); ++f) depth.push_back(frame_file(dir, "r%04d.tga", f));
  for (const auto& d : depth) ASSERT_EQ(d.width, kWidth);
  const int ground = grey_at(depth[0], kGroundX, kGroundY), block = grey_at(depth[0], kBlockX, kTopY);
  const int disc = grey_at(depth[0], disc_xs[0], kDiscY);
  EXPECT_LT(grey_at(depth[0], kBoxX, kTopY), 10);  // the far end: black
  EXPECT_GT(disc, 245);                            // the near end: white
  EXPECT_LT(block, disc - 60);
  for (int f = 1; f < static_cast<int>(disc_xs.size()); ++f) {
    EXPECT_NEAR(grey_at(depth[f], kGroundX, kGroundY), ground, 2) << "frame " << f;
    EXPECT_NEAR(grey_at(depth[f], kBlockX, kTopY), block, 2) << "frame " << f;
    if (disc_xs[f] >= 0) {
      EXPECT_NEAR(grey_at(depth[f], disc_xs[f], kDiscY), disc, 2) << "frame " << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, RevealScale, ::testing::Values("s%04d.tga", "s.mkv"));

// Frames 2 and 7 of ten are not among the frames sampled for the scale.
// Only frame 7 has the disc, nearer than all the rest: its depth comes out
// clamped to the scale (the disc as near as the block, not the ground
// around it). Frame 2 is a scene made far wider apart than the others:
// still a stereogram, all of it beyond the far end. The line names the
// separations that span them too, with which the disc stands out again.
TEST(RevealScale, FramesBeyondTheScaleAreClampedAndSaid) {
  support::TempDir dir;
  std::vector<int> disc_xs(10, -1);
  disc_xs[7] = 80;
  ASSERT_NO_FATAL_FAILURE(scene_frames(dir, disc_xs));
  const auto made = support::run_rds(dir, {"--separation=70,60", "d0002.pgm", "s0002.tga"});
  ASSERT_EQ(made.exit_status, 0) << support::describe(made);
  auto r = support::run_rds(dir, {"--reveal", "s%04d.tga", "r%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_EQ(r.err.find("no stereogram"), std::string::npos) << r.err;
  const std::string says = "2 frames reach beyond that range and were clamped there (the first: frame 2): ";
  const auto at = r.err.find(says);
  ASSERT_NE(at, std::string::npos) << r.err;
  const stereo::RgbImage seven = frame_file(dir, "r%04d.tga", 7), six = frame_file(dir, "r%04d.tga", 6);
  ASSERT_EQ(seven.width, kWidth);
  EXPECT_GT(grey_at(seven, 80, kDiscY), 245);
  EXPECT_NEAR(grey_at(seven, kBlockX, kTopY), grey_at(six, kBlockX, kTopY), 2);
  EXPECT_NEAR(grey_at(seven, kGroundX, kGroundY), grey_at(six, kGroundX, kGroundY), 2);
  const stereo::RgbImage two = frame_file(dir, "r%04d.tga", 2);
  EXPECT_LT(grey_at(two, kBlockX, kTopY), 10);
  EXPECT_LT(grey_at(two, kGroundX, kGroundY), 10);

  const std::size_t from = at + says.size();
  const std::string given = r.err.substr(from, r.err.find(' ', from) - from);
  ASSERT_EQ(given.rfind("--separation=", 0), 0u) << r.err;
  r = support::run_rds(dir, {"--reveal", given, "s%04d.tga", "h%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_EQ(r.err.find("beyond"), std::string::npos) << r.err;
  const stereo::RgbImage hinted = frame_file(dir, "h%04d.tga", 7);
  EXPECT_GT(grey_at(hinted, 80, kDiscY), grey_at(hinted, kBlockX, kTopY) + 8);
  EXPECT_GT(grey_at(frame_file(dir, "h%04d.tga", 2), kGroundX, kGroundY), 10);
}

// When no frame sampled is a stereogram there is no one scale: each frame
// spans its own range, and the line says so and names the separations
// that give all frames one. Hints give every frame theirs.
TEST(RevealScale, WithoutASampleEachFrameHasItsOwnRange) {
  support::TempDir dir;
  std::vector<int> disc_xs(10, -1);
  disc_xs[2] = 80;
  ASSERT_NO_FATAL_FAILURE(scene_frames(dir, disc_xs));
  // Only frames 2 and 7, which are not sampled, are stereograms.
  for (int f = 0; f < 10; ++f)
    if (f != 2 && f != 7) dir.write(frame_name("s%04d.tga", f), scene(-1));
  auto r = support::run_rds(dir, {"--reveal", "s%04d.tga", "g%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_NE(r.err.find("8 frames are no stereogram"), std::string::npos) << r.err;
  const std::string says =
      "the frames' ranges differ (none of the 8 frames sampled for one is a stereogram): ";
  const auto at = r.err.find(says);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_GT(grey_at(frame_file(dir, "g%04d.tga", 2), 80, kDiscY), 245);  // each frame's nearest is white
  EXPECT_GT(grey_at(frame_file(dir, "g%04d.tga", 7), kBlockX, kTopY), 245);

  const std::size_t from = at + says.size();
  const std::string given = r.err.substr(from, r.err.find(' ', from) - from);
  r = support::run_rds(dir, {"--reveal", given, "s%04d.tga", "h%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_EQ(r.err.find("ranges differ"), std::string::npos) << r.err;
  EXPECT_NEAR(grey_at(frame_file(dir, "h%04d.tga", 2), kBlockX, kTopY),
              grey_at(frame_file(dir, "h%04d.tga", 7), kBlockX, kTopY), 2);
  EXPECT_LT(grey_at(frame_file(dir, "h%04d.tga", 7), kBlockX, kTopY), 200);
}

// No frame a stereogram, hints that fit no frame, a frame that cannot be
// read: exit 2, one line, the old output as it was and nothing left over.
struct Bad {
  const char* what;
  std::vector<std::string> args;
  const char* says;
};
class BadReveal : public ::testing::TestWithParam<Bad> {};

TEST_P(BadReveal, EndsWithOneLineAndLeavesTheOutput) {
  const Bad& c = GetParam();
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(stereogram_frames(dir));
  if (std::string(c.what) == "damaged frame") dir.write("s0003.tga", dir.read("s0003.tga").substr(0, 900));
  for (const char* out : {"old.gif", "old0000.tga", "old0004.tga"}) dir.write(out, "before");
  std::vector<std::string> args = {"--reveal"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const auto r = support::run_rds(dir, args);
  EXPECT_EQ(r.exit_status, 2) << support::describe(r);
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  const bool pattern = c.args.back().find('%') != std::string::npos;
  const bool wrote_some = pattern && std::string(c.what) == "damaged frame";
  EXPECT_EQ(dir.read("old.gif"), "before");
  EXPECT_EQ(dir.read("old0000.tga") == "before", !wrote_some);
  EXPECT_EQ(dir.read("old0004.tga"), "before");
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadReveal,
    ::testing::Values(Bad{"depth maps", {"d%04d.pgm", "old%04d.tga"}, "d%04d.pgm: no frame is a stereogram"},
                      Bad{"depth maps", {"d%04d.pgm", "old.gif"}, "nothing was written"},
                      Bad{"hint that fits no frame",
                          {"--separation=70,60", "s%04d.tga", "old%04d.tga"},
                          "do not fit: the picture repeats at about"},
                      Bad{"damaged frame", {"s%04d.tga", "old.gif"}, "frame 3: s0003.tga"},
                      Bad{"damaged frame", {"s%04d.tga", "old%04d.tga"}, "(frames 0 to 2 were written)"}),
    [](const ::testing::TestParamInfo<Bad>& i) { return support::case_name(i.index, i.param.what); });

// Interrupted, a reveal leaves the old animation file as it was and no
// temporary file.
TEST(RevealFrames, InterruptedLeavesNothingHalfWritten) {
  support::TempDir dir;
  write_depth_frames(dir, kCount);
  ASSERT_EQ(support::run_rds(dir, {"--size=640x480", "d%04d.pgm", "s%04d.tga"}).exit_status, 0);
  // A loaded machine may let the run end between the sight of its
  // temporary file and the signal: that run says nothing, so run again.
  support::RunResult r;
  for (int attempt = 0; attempt < 4; ++attempt) {
    dir.write("old.webp", "before");
    std::thread signaller;
    support::RunOptions o;
    o.binary = TESSARO_RDS_BIN;
    o.args = {"--reveal", "s%04d.tga", "old.webp"};
    o.cwd = dir.path();
    o.started = [&](int pid) {
      signaller = std::thread([&dir, pid] {
        for (int i = 0; i < 4000; ++i) {
          for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind(".old", 0) == 0) {
              kill(pid, SIGTERM);
              return;
            }
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    };
    r = support::run_program(o);
    signaller.join();
    if (r.signal != 0 || r.exit_status != 0) break;
  }
  EXPECT_EQ(r.signal, SIGTERM) << support::describe(r);
  EXPECT_EQ(dir.read("old.webp"), "before");
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

// A still stereogram to an animation file is an animation of one frame,
// not a PNG file under the animation's name; from standard input too,
// which is read only once.
class RevealStill : public ::testing::TestWithParam<const char*> {};

TEST_P(RevealStill, ToAnAnimationFileGivesOneFrameOfThatKind) {
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(stereogram_frames(dir));
  support::RunOptions o;
  o.binary = TESSARO_RDS_BIN;
  o.args = {"--reveal", GetParam(), "r.gif"};
  o.cwd = dir.path();
  if (std::string(GetParam()) == "-") o.stdin_text = dir.read("s0001.tga");
  const auto r = support::run_program(o);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_EQ(dir.read("r.gif").substr(0, 6), "GIF89a");
  EXPECT_NE(r.err.find("1 frame decoded"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, RevealStill, ::testing::Values("s0001.tga", "-"));

}  // namespace
