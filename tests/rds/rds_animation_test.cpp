// tessaro-rds making animations as a user runs it: numbered depth frames
// or a depth video in; frame files, videos, GIF and WebP out. Every frame
// shows its own depth, dots stay where the depth stays, a range of frames
// is that part of the whole run, lossy videos keep the 3D, the palette
// formats keep the colours; bad input ends the run with one line and
// leaves nothing half-written.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

const std::string kSeparation = "--separation=40,28";

support::RunResult rds(const support::TempDir& dir, std::vector<std::string> args,
                       std::function<void(int)> started = {}) {
  support::RunOptions o;
  o.binary = TESSARO_RDS_BIN;
  o.args = std::move(args);
  o.cwd = dir.path();
  o.started = std::move(started);
  return support::run_program(o);
}

// A shell command in `dir`; true when it succeeded.
bool shell(const support::TempDir& dir, const std::string& command) {
  return std::system(("cd '" + dir.path().string() + "' && " + command).c_str()) == 0;
}

bool have(const char* check) {
  return std::system(check) == 0;
}
bool have_ffmpeg() {
  return have("ffmpeg -version >/dev/null 2>&1");
}
bool have_pillow() {
  return have("/usr/bin/python3 -c 'import PIL' 2>/dev/null");
}

// The frames of a video as ffmpeg decodes them.
std::vector<stereo::RgbImage> decoded(const support::TempDir& dir, const std::string& video) {
  if (!shell(dir, "ffmpeg -v error -y -i " + video + " -f rawvideo -pix_fmt rgb24 decoded.rgb")) return {};
  return raw_frames(dir.read("decoded.rgb"), kWidth, kHeight);
}

std::vector<stereo::RgbImage> frame_files(const support::TempDir& dir, const char* pattern, int first,
                                          int count) {
  std::vector<stereo::RgbImage> frames;
  for (int f = first; f < first + count; ++f) frames.push_back(targa_rgb(dir.read(frame_name(pattern, f))));
  return frames;
}

double unchanged_share(const stereo::RgbImage& a, const stereo::RgbImage& b, bool untouched_rows_only) {
  long same = 0, all = 0;
  for (int y = 0; y < a.height; ++y) {
    if (untouched_rows_only && !untouched_row(y)) continue;
    for (int x = 0; x < a.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3;
      same += a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2];
      ++all;
    }
  }
  return static_cast<double>(same) / all;
}

// Every frame of a frame pattern shows its own depth map.
class EveryFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryFrame, DecodesToItsOwnDepth) {
  support::TempDir dir;
  write_depth_frames(dir);
  const auto r = rds(dir, {kSeparation, std::string("--pattern=") + GetParam(), "d%04d.pgm", "s%03d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  const auto frames = frame_files(dir, "s%03d.tga", 0, kFrames);
  EXPECT_FALSE(dir.exists(frame_name("s%03d.tga", kFrames)));
  for (int f = 0; f < kFrames; ++f) {
    ASSERT_EQ(frames[f].width, kWidth) << "frame " << f;
    EXPECT_GE(decoded_share(frames[f], f), 0.95) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryFrame, ::testing::Values("bw", "16", "colour"));

// Dots stay where the depth stays: all of the rows the disc never
// touches, nearly all of the rest; --fresh-dots gives new ones.
TEST(Animation, DotsStayWhereTheDepthStays) {
  support::TempDir dir;
  write_depth_frames(dir);
  ASSERT_EQ(rds(dir, {kSeparation, "d%04d.pgm", "s%04d.tga"}).exit_status, 0);
  ASSERT_EQ(rds(dir, {kSeparation, "--fresh-dots", "d%04d.pgm", "f%04d.tga"}).exit_status, 0);
  const auto still = frame_files(dir, "s%04d.tga", 0, kFrames),
             fresh = frame_files(dir, "f%04d.tga", 0, kFrames);
  double least = 1, least_fresh = 1, most_fresh = 0;
  for (int f = 1; f < kFrames; ++f) {
    EXPECT_EQ(unchanged_share(still[f - 1], still[f], true), 1.0) << "frame " << f;
    least = std::min(least, unchanged_share(still[f - 1], still[f], false));
    least_fresh = std::min(least_fresh, unchanged_share(fresh[f - 1], fresh[f], false));
    most_fresh = std::max(most_fresh, unchanged_share(fresh[f - 1], fresh[f], false));
  }
  std::printf(
      "\ncoherence: at least %.1f %% of the pixels unchanged frame to frame; with --fresh-dots %.1f..%.1f "
      "%%\n",
      100 * least, 100 * least_fresh, 100 * most_fresh);
  EXPECT_GE(least, 0.95);
  EXPECT_LT(most_fresh, 0.6);  // black and white dots: about half agree by chance
}

// A range of frames is exactly that part of the whole run, whatever the
// input: frame files, frame files numbered from 3, a depth video.
class Split : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Split, ARangeIsThatPartOfTheWholeRun) {
  std::vector<std::string> args = GetParam();
  const std::string input = args.back();
  args.pop_back();
  support::TempDir dir;
  write_depth_frames(dir, kFrames, input == "e%04d.pgm" ? 3 : 0);
  if (input == "e%04d.pgm") {
    for (int f = 0; f < kFrames; ++f)
      std::filesystem::rename(dir / frame_name("d%04d.pgm", f + 3), dir / frame_name("e%04d.pgm", f + 3));
  }
  if (input == "depth.mkv") {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(shell(dir, "ffmpeg -v error -i d%04d.pgm -c:v ffv1 -pix_fmt gray16le depth.mkv"));
  }
  std::vector<std::string> whole = args, part = args;
  whole.insert(whole.end(), {kSeparation, input, "w%04d.tga"});
  part.insert(part.end(), {kSeparation, "--frames=5-9", input, "p%04d.tga"});
  auto r = rds(dir, whole);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  r = rds(dir, part);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  for (int f = 0; f < kFrames; ++f) {
    ASSERT_TRUE(dir.exists(frame_name("w%04d.tga", f))) << f;
    if (f >= 5 && f <= 9) {
      EXPECT_EQ(dir.read(frame_name("p%04d.tga", f)), dir.read(frame_name("w%04d.tga", f))) << "frame " << f;
    } else {
      EXPECT_FALSE(dir.exists(frame_name("p%04d.tga", f))) << "frame " << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Split,
                         ::testing::Values(std::vector<std::string>{"d%04d.pgm"},
                                           std::vector<std::string>{"--fresh-dots", "d%04d.pgm"},
                                           std::vector<std::string>{"--pattern=16", "e%04d.pgm"},
                                           std::vector<std::string>{"depth.mkv"}));

// A 16-bit depth video keeps its precision: the same frames as the files
// it was made from.
TEST(Animation, SixteenBitDepthVideoGivesTheFramesOfItsFiles) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::TempDir dir;
  write_depth_frames(dir);
  ASSERT_TRUE(shell(dir, "ffmpeg -v error -i d%04d.pgm -c:v ffv1 -pix_fmt gray16le depth.mkv"));
  // Depth that needs the low byte: the disc a little above a round level.
  ASSERT_EQ(rds(dir, {kSeparation, "d%04d.pgm", "a%04d.tga"}).exit_status, 0);
  const auto r = rds(dir, {kSeparation, "depth.mkv", "b%04d.tga"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  for (int f = 0; f < kFrames; ++f)
    EXPECT_EQ(dir.read(frame_name("b%04d.tga", f)), dir.read(frame_name("a%04d.tga", f))) << "frame " << f;
  EXPECT_FALSE(dir.exists(frame_name("b%04d.tga", kFrames)));
}

// The lossy videos at their default quality still show the depth when
// decoded by another program, with grey and with colour dots.
struct Lossy {
  const char* name;
  const char* pattern;
};
class LossyVideo : public ::testing::TestWithParam<Lossy> {};

TEST_P(LossyVideo, StillRevealsTheDepth) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::TempDir dir;
  write_depth_frames(dir);
  const auto r =
      rds(dir, {kSeparation, std::string("--pattern=") + GetParam().pattern, "d%04d.pgm", GetParam().name});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  const auto frames = decoded(dir, GetParam().name);
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
  const double share = decoded_share(frames[kFrames / 2], kFrames / 2);
  std::printf("\n%s --pattern=%s: %.1f %% of the middle frame decoded right\n", GetParam().name,
              GetParam().pattern, 100 * share);
  EXPECT_GE(share, 0.90);
}

INSTANTIATE_TEST_SUITE_P(Formats, LossyVideo,
                         ::testing::Values(Lossy{"out.mp4", "bw"}, Lossy{"out.mp4", "colour"},
                                           Lossy{"out.mp4", "16"}, Lossy{"out.webm", "bw"},
                                           Lossy{"out.webm", "colour"}, Lossy{"out.mkv", "colour"}));

// GIF and WebP hold exactly the frames asked for, in the stereogram's own
// colours (kinds of at most 256), and loop.
struct Palette {
  const char* name;
  const char* pattern;
};
class PaletteAnimation : public ::testing::TestWithParam<Palette> {};

TEST_P(PaletteAnimation, HoldsTheFramesExactly) {
  if (!have_pillow()) GTEST_SKIP() << "Pillow is not installed";
  support::TempDir dir;
  write_depth_frames(dir);
  const std::string kind = std::string("--pattern=") + GetParam().pattern;
  auto r = rds(dir, {kSeparation, kind, "--frames=3-10", "d%04d.pgm", GetParam().name});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  ASSERT_EQ(rds(dir, {kSeparation, kind, "d%04d.pgm", "s%04d.tga"}).exit_status, 0);
  dir.write("frames.py",
            "import sys\nfrom PIL import Image\n"
            "im = Image.open(sys.argv[1])\n"
            "out = open('frames.rgb', 'wb')\n"
            "for i in range(im.n_frames):\n"
            "    im.seek(i)\n"
            "    out.write(im.convert('RGB').tobytes())\n"
            "open('loop', 'w').write(str(im.info.get('loop')))\n");
  ASSERT_TRUE(shell(dir, std::string("/usr/bin/python3 frames.py ") + GetParam().name));
  const auto frames = raw_frames(dir.read("frames.rgb"), kWidth, kHeight);
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(dir.read("loop"), "0");
  const auto want = frame_files(dir, "s%04d.tga", 3, 8);
  for (std::size_t i = 0; i < frames.size(); ++i)
    EXPECT_TRUE(frames[i].rgb == want[i].rgb) << "frame " << i + 3;
}

INSTANTIATE_TEST_SUITE_P(Formats, PaletteAnimation,
                         ::testing::Values(Palette{"out.gif", "bw"}, Palette{"out.gif", "4"},
                                           Palette{"out.gif", "16"}, Palette{"out.webp", "bw"},
                                           Palette{"out.webp", "4"}, Palette{"out.webp", "16"},
                                           Palette{"out.webp", "colour"}));

// Bad input: the exit status, one line saying what is wrong, and the
// output as it was.
struct Bad {
  const char* what;
  std::vector<std::string> args;
  int status;
  const char* says;
};
class BadAnimation : public ::testing::TestWithParam<Bad> {};

TEST_P(BadAnimation, EndsWithOneLineAndLeavesTheOutput) {
  const Bad& c = GetParam();
  support::TempDir dir;
  write_depth_frames(dir, 6);
  dir.write("truncated.pgm", pgm16(0).substr(0, 5000));
  dir.write("empty.pgm", "P5\n0 0\n65535\n");
  dir.write("junk.mp4", std::string(5000, 'x'));
  for (const char* out : {"old.mp4", "old.gif", "old0003.tga"}) dir.write(out, "before");
  const bool needs_ffmpeg = std::string(c.what).find("video") != std::string::npos;
  if (needs_ffmpeg && !have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  if (needs_ffmpeg) {
    ASSERT_TRUE(shell(dir, "ffmpeg -v error -f lavfi -i sine=duration=0.2 -c:a pcm_s16le sound.mkv"));
    ASSERT_TRUE(shell(
        dir, "ffmpeg -v error -i d%04d.pgm -c:v libx264 -pix_fmt yuv420p -movflags +faststart depth.mp4"));
    // The same video with the second half of its frames' data overwritten.
    const std::string v = dir.read("depth.mp4");
    std::string damaged = v;
    for (std::size_t i = v.find("mdat") + (v.size() - v.find("mdat")) / 2; i < v.size(); ++i)
      damaged[i] = static_cast<char>(i * 7);
    dir.write("damaged.mp4", damaged);
  }
  if (std::string(c.what) == "damaged frame")
    std::filesystem::copy_file(dir / "truncated.pgm", dir / "d0003.pgm",
                               std::filesystem::copy_options::overwrite_existing);
  if (std::string(c.what) == "empty frame")
    std::filesystem::copy_file(dir / "empty.pgm", dir / "d0002.pgm",
                               std::filesystem::copy_options::overwrite_existing);
  std::vector<std::string> args = {kSeparation};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const auto r = rds(dir, args);
  EXPECT_EQ(r.exit_status, c.status) << c.what << ": " << support::describe(r);
  EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  for (const char* out : {"old.mp4", "old.gif", "old0003.tga"}) EXPECT_EQ(dir.read(out), "before") << out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadAnimation,
    ::testing::Values(
        Bad{"no frame file", {"none%04d.pgm", "old.mp4"}, 2, "no frame file matches"},
        Bad{"still output", {"d%04d.pgm", "out.tga"}, 1, "holds no animation"},
        Bad{"damaged frame", {"d%04d.pgm", "old.mp4"}, 2, "frame 3: d0003.pgm"},
        Bad{"damaged frame", {"d%04d.pgm", "old%04d.tga"}, 2, "(frames 0 to 2 were written)"},
        Bad{"empty frame", {"d%04d.pgm", "old.gif"}, 2, "frame 2"},
        Bad{"range past the end", {"--frames=6-9", "d%04d.pgm", "old.mp4"}, 1, "has only 6 frames"},
        Bad{"animation option on a still", {"--fps=10", "truncated.pgm", "out.tga"}, 1, "are for animations"},
        Bad{"junk video", {"junk.mp4", "old.gif"}, 2, "junk.mp4: not a video file"},
        Bad{"video without a video stream", {"sound.mkv", "old.mp4"}, 2, "holds no video stream"},
        Bad{"damaged video", {"damaged.mp4", "old.mp4"}, 2, "damaged.mp4: frame "}),
    [](const ::testing::TestParamInfo<Bad>& i) { return support::case_name(i.index, i.param.what); });

// Interrupted, a run leaves no temporary file and the old output as it
// was: an animation file, or frame files (written on several threads,
// several temporary files at once).
struct Interruption {
  int signal;
  const char* output;
};
class Interrupted : public ::testing::TestWithParam<Interruption> {};

TEST_P(Interrupted, LeavesNothingHalfWritten) {
  const Interruption& c = GetParam();
  support::TempDir dir;
  write_depth_frames(dir);
  const std::string old = frame_name(c.output, 0);
  dir.write(old, "before");
  // A loaded machine may let the run end between the sight of its
  // temporary file and the signal: that run says nothing, so run again.
  support::RunResult r;
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::thread signaller;
    r = rds(dir, {"--size=1600x1200", "--pattern=colour", "d%04d.pgm", c.output}, [&](int pid) {
      signaller = std::thread([&dir, pid, &c] {
        // Once a temporary file is there.
        for (int i = 0; i < 4000; ++i) {
          for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind(".old", 0) == 0) {
              kill(pid, c.signal);
              return;
            }
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    });
    signaller.join();
    if (r.signal != 0 || r.exit_status != 0) break;
    dir.write(old, "before");
  }
  EXPECT_EQ(r.signal, c.signal) << support::describe(r);
  if (std::string(c.output).find('%') == std::string::npos) {
    EXPECT_EQ(dir.read(old), "before");
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(Interruption{SIGINT, "old.webp"},
                                           Interruption{SIGTERM, "old.webp"},
                                           Interruption{SIGHUP, "old.webp"},
                                           Interruption{SIGINT, "old%04d.png"},
                                           Interruption{SIGTERM, "old%04d.tga"}));

// A depth map on standard input (read only once) makes a one-frame
// animation.
TEST(Animation, StandardInputMakesOneFrame) {
  support::TempDir dir;
  support::RunOptions o;
  o.binary = TESSARO_RDS_BIN;
  o.args = {kSeparation, "-", "s.gif"};
  o.cwd = dir.path();
  o.stdin_text = pgm16(0);
  const auto r = support::run_program(o);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_EQ(dir.read("s.gif").substr(0, 6), "GIF89a");
}

// Runs without a video do not load the video libraries.
TEST(Animation, StillRunsDoNotLoadTheVideoLibraries) {
  support::TempDir dir;
  write_depth_frames(dir, 2);
  const auto libraries = [&](std::vector<std::string> args) {
    support::RunOptions o;
    o.binary = TESSARO_RDS_BIN;
    o.args = std::move(args);
    o.cwd = dir.path();
    o.env = {{"LD_DEBUG", "files"}};
    return support::run_program(o).err;
  };
  EXPECT_EQ(libraries({"d0000.pgm", "classic.tga"}).find("tessaro-video"), std::string::npos);
  EXPECT_EQ(libraries({kSeparation, "d0000.pgm", "free.tga"}).find("tessaro-video"), std::string::npos);
  EXPECT_EQ(libraries({kSeparation, "d%04d.pgm", "s%04d.tga"}).find("tessaro-video"), std::string::npos);
  // The same check sees the module when a video is written.
  EXPECT_NE(libraries({kSeparation, "d%04d.pgm", "s.gif"}).find("tessaro-video"), std::string::npos);
}

}  // namespace
