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

// Each frame's depth spans the range guessed for it; when the frames'
// ranges differ the line says so and names the separations that give all
// frames one depth scale, with which the same depth is the same grey.
TEST(RevealFrames, RangesThatDifferAreSaidAndOneRangeGivesOneScale) {
  support::TempDir dir;
  write_depth_frames(dir, kCount);
  // Frames 3 to 5: the disc only part of the way out.
  for (int f = 3; f < kCount; ++f) {
    std::string pgm = pgm16(f);
    const std::size_t header = pgm.size() - static_cast<std::size_t>(kWidth) * kHeight * 2;
    for (std::size_t i = header; i < pgm.size(); i += 2)
      if ((static_cast<unsigned char>(pgm[i]) << 8 | static_cast<unsigned char>(pgm[i + 1])) == kDisc) {
        pgm[i] = static_cast<char>(35000 >> 8);
        pgm[i + 1] = static_cast<char>(35000 & 255);
      }
    dir.write(frame_name("d%04d.pgm", f), pgm);
  }
  ASSERT_EQ(support::run_rds(dir, {kSeparation, "d%04d.pgm", "s%04d.tga"}).exit_status, 0);
  auto r = support::run_rds(dir, {"--reveal", "s%04d.tga", "g%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  const auto at = r.err.find("the frames' ranges differ: --separation=");
  ASSERT_NE(at, std::string::npos) << r.err;
  const std::string given = r.err.substr(at + 27, r.err.find(' ', at + 27) - at - 27);
  r = support::run_rds(dir, {"--reveal", given, "s%04d.tga", "h%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_EQ(r.err.find("ranges differ"), std::string::npos) << r.err;
  // The disc's grey in its own frame, at its centre.
  const auto grey = [&](const char* pattern, int f) {
    return frame_file(dir, pattern, f).rgb[(static_cast<std::size_t>(kDiscY) * kWidth + disc_x(f)) * 3];
  };
  EXPECT_GT(grey("g%04d.tga", 4), 240);  // each frame's nearest is white
  EXPECT_LT(grey("h%04d.tga", 4), grey("h%04d.tga", 1) - 60);
  EXPECT_NEAR(grey("h%04d.tga", 1), grey("h%04d.tga", 2), 2);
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
