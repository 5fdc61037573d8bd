// The video layer's reader on videos another program made: 16-bit grey
// stays exact, limited-range and full-range video comes out at the full
// 16-bit range, frames and their rate are counted as the file has them,
// colour frames come out as their red, green and blue.
#include "video/ffmpeg_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

// Generated PGM and PPM pictures are encoded by the ffmpeg command line in a temporary directory,
// then decoded through video::open_ffmpeg_reader and compared with the formulas that made them. A
// frame is taken with next as 16-bit grey, with next_rgb as 8-bit colour, or passed over with
// skip; a result of 0 ends the video. Tests that encode are skipped where ffmpeg does not run,
// while the one on files without a video needs no encoder. Pixel checks look at a single row,
// because the pictures do not change with y.
constexpr int kW = 64, kH = 16, kFrames = 5;

// A shell that cannot find the program also returns a non-zero status, so a missing ffmpeg and a
// failing one both give false.
bool have_ffmpeg() {
  return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// Frame f: columns of grey x * 1000 + f (16-bit), as a binary PGM.
std::string pgm16(int f) {
  std::string p = "P5\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n65535\n";
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The largest value is 63 * 1000 + 4 = 63004, which still fits 16 bits. Neighbouring frames
      // differ by just 1, so losing even the lowest bit shows.
      const int v = x * 1000 + f;
      // A PGM with a maximum above 255 stores two bytes a sample, the high one first.
      p += static_cast<char>(v >> 8);
      p += static_cast<char>(v & 255);
    }
  return p;
}

struct Frames {
  std::vector<std::vector<std::uint16_t>> frames;
  video::Rate rate;
  // Empty when the video was read to its end; otherwise `frames` may still hold what came before
  // the failure.
  std::string error;
};

Frames read_all(const std::string& path) {
  Frames out;
  auto opened = video::open_ffmpeg_reader(path);
  if (!opened) {
    out.error = opened.error().message();
    return out;
  }
  const auto& reader = *opened;
  out.rate = reader->rate();
  for (;;) {
    const std::uint16_t* samples = nullptr;
    int w = 0, h = 0;
    const int r = reader->next(samples, w, h);
    // A negative result is a failure and 0 the end; both leave the loop, but only the failure sets
    // the error.
    if (r < 0) out.error = reader->error();
    if (r <= 0) break;
    // The samples are copied because the reader goes away when this function returns. The cast
    // makes the product a std::size_t before it is added to the pointer.
    out.frames.emplace_back(samples, samples + static_cast<std::size_t>(w) * h);
  }
  return out;
}

TEST(FfmpegReader, SixteenBitGreyStaysExact) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::TempDir dir;
  for (int f = 0; f < kFrames; ++f) dir.write("g" + std::to_string(f) + ".pgm", pgm16(f));
  // FFV1 is lossless and gray16le keeps all 16 bits, so the test can ask for equal values. The
  // rate stands before -i and so applies to the pictures read in.
  ASSERT_EQ(std::system(("cd '" + dir.path().string() +
                         "' && ffmpeg -v error -framerate 12 -i g%d.pgm -c:v ffv1 -pix_fmt gray16le d.mkv")
                            .c_str()),
            0);
  const Frames got = read_all((dir / "d.mkv").string());
  ASSERT_EQ(got.error, "");
  ASSERT_EQ(got.frames.size(), static_cast<std::size_t>(kFrames));
  // Dividing accepts the rate in any equal form, such as 12/1 or 24/2.
  EXPECT_EQ(got.rate.num / got.rate.den, 12);
  for (int f = 0; f < kFrames; ++f)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(got.frames[f][x + kW * 3], x * 1000 + f) << "frame " << f << " x " << x;
}

// Black, middle grey and white bands through 8-bit video of either range.
struct Range {
  const char* name;
  // Goes between the input and the output name, so ffmpeg applies these options to the output; the
  // name's extension picks the container.
  const char* encode;
};
class VideoRange : public ::testing::TestWithParam<Range> {};

TEST_P(VideoRange, ComesOutAtTheFullRange) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::TempDir dir;
  std::string pgm = "P5\n48 16\n255\n";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x) pgm += static_cast<char>(x < 16 ? 0 : x < 32 ? 128 : 255);
  dir.write("b.pgm", pgm);
  // -loop 1 repeats the one picture without end, so -t 0.2 is needed for ffmpeg to finish.
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && ffmpeg -v error -loop 1 -t 0.2 -i b.pgm " +
                         GetParam().encode + " " + GetParam().name)
                            .c_str()),
            0);
  const Frames got = read_all((dir / GetParam().name).string());
  ASSERT_EQ(got.error, "");
  ASSERT_FALSE(got.frames.empty());
  const auto& f = got.frames[0];
  // Row 8 and columns 8, 24 and 40 are in the middle of the bands, away from edges that lossy
  // coding may blur.
  const int row = 8 * 48;
  // An 8-bit step is 65535 / 255 = 257, so three steps (771) are allowed. Limited-range black left
  // at 16 would give 16 * 257 = 4112 and fail.
  EXPECT_NEAR(f[row + 8], 0, 3 * 257) << GetParam().name;
  EXPECT_NEAR(f[row + 24], 128 * 257, 3 * 257) << GetParam().name;
  EXPECT_NEAR(f[row + 40], 65535, 3 * 257) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Ranges, VideoRange,
                         ::testing::Values(Range{"limited.mp4", "-c:v libx264 -qp 0 -pix_fmt yuv420p"},
                                           Range{"full.mp4", "-c:v libx264 -qp 0 -pix_fmt yuvj420p"},
                                           Range{"vp9.webm", "-c:v libvpx-vp9 -lossless 1 -pix_fmt yuv444p"},
                                           Range{"grey.gif", ""}, Range{"mjpeg.avi", "-c:v mjpeg -q:v 1"}));

// Frame f of colour columns: red 4x + f, green 255 - 4x, blue 37x mod 256.
std::uint8_t colour_at(int f, int x, int c) {
  // In frame 4 at x = 63 red is 252 + 4 = 256, which the cast wraps to 0. The picture and the
  // expected value both come from here, so they still agree.
  return static_cast<std::uint8_t>(c == 0 ? 4 * x + f : c == 1 ? 255 - 4 * x : (37 * x) % 256);
}

std::string ppm(int f) {
  std::string p = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) p += static_cast<char>(colour_at(f, x, c));
  return p;
}

struct Colour {
  const char* name;
  const char* encode;
  // Largest difference allowed in an 8-bit channel: 0 where the pixels are stored as RGB, 3 where
  // going to YUV and back rounds them.
  int tolerance;
};
class ColourVideo : public ::testing::TestWithParam<Colour> {};

TEST_P(ColourVideo, GivesItsRedGreenAndBlue) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::TempDir dir;
  for (int f = 0; f < kFrames; ++f) dir.write("c" + std::to_string(f) + ".ppm", ppm(f));
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && ffmpeg -v error -i c%d.ppm " +
                         GetParam().encode + " " + GetParam().name)
                            .c_str()),
            0);
  auto opened = video::open_ffmpeg_reader((dir / GetParam().name).string());
  ASSERT_TRUE(opened) << opened.error().message();
  const auto& reader = *opened;
  int frames = 0;
  // The break at the end of the video comes before the increment, so `frames` is both the index of
  // the current frame and, afterwards, the number read.
  for (;; ++frames) {
    const std::uint8_t* rgb = nullptr;
    int w = 0, h = 0;
    const int r = reader->next_rgb(rgb, w, h);
    ASSERT_GE(r, 0) << reader->error();
    if (r == 0) break;
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    // Pixels are packed three bytes each without row padding: row 3, column x starts at (3 * 64 +
    // x) * 3.
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(rgb[(3 * kW + x) * 3 + c], colour_at(frames, x, c), GetParam().tolerance)
            << GetParam().name << " frame " << frames << " x " << x << " channel " << c;
  }
  EXPECT_EQ(frames, kFrames);
}

INSTANTIATE_TEST_SUITE_P(Formats, ColourVideo,
                         ::testing::Values(Colour{"rgb.mkv", "-c:v ffv1 -pix_fmt bgr0", 0},
                                           Colour{"planar.mkv", "-c:v ffv1 -pix_fmt gbrp", 0},
                                           Colour{"yuv.mp4", "-c:v libx264 -qp 0 -pix_fmt yuv444p", 3}));

// Frame f: columns of grey shifted by 8 * f, far enough apart for 8-bit
// video to tell the frames apart.
std::uint16_t shifted_at(int f, int x) {
  // Neighbouring frames differ by at least 8000 in each column, about 31 steps of 8 bits against
  // the 3 allowed. The largest shift, 32, is below kW, so no two frames are alike.
  return static_cast<std::uint16_t>(((x + 8 * f) % kW) * 1000);
}

// A look through a video before a run: its frames counted before reading
// (from its duration where the file does not say), passed over without
// being converted, and decoded ahead or not, each frame still itself.
class LookThrough : public ::testing::TestWithParam<Range> {};

TEST_P(LookThrough, CountsPassesOverAndDecodesAhead) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::TempDir dir;
  for (int f = 0; f < kFrames; ++f) {
    std::string p = "P5\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n65535\n";
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        p += static_cast<char>(shifted_at(f, x) >> 8);
        p += static_cast<char>(shifted_at(f, x) & 255);
      }
    dir.write("s" + std::to_string(f) + ".pgm", p);
  }
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && ffmpeg -v error -framerate 12 -i s%d.pgm " +
                         GetParam().encode + " " + GetParam().name)
                            .c_str()),
            0);
  // The file is opened afresh for each setting, so both passes start at frame 0.
  for (const bool ahead : {false, true}) {
    video::ReaderSettings settings;
    settings.decode_ahead = ahead;
    auto opened = video::open_ffmpeg_reader((dir / GetParam().name).string(), settings);
    ASSERT_TRUE(opened) << opened.error().message();
    const auto& reader = *opened;
    EXPECT_EQ(reader->frame_count(), kFrames) << GetParam().name;
    for (int f = 0; f < kFrames; ++f) {
      // Frames 0, 2 and 4 are skipped, and 1 and 3 read. A skip that moved on by none or by two
      // would show the wrong shift in the next frame read.
      if (f % 2 == 0) {
        ASSERT_EQ(reader->skip(), 1) << reader->error();
        continue;
      }
      const std::uint16_t* samples = nullptr;
      int w = 0, h = 0;
      ASSERT_EQ(reader->next(samples, w, h), 1) << reader->error();
      ASSERT_EQ(w, kW);
      for (int x = 0; x < kW; ++x)
        ASSERT_NEAR(samples[3 * kW + x], shifted_at(f, x), 3 * 257)
            << GetParam().name << " frame " << f << " x " << x << (ahead ? " ahead" : "");
    }
    // All five frames are used up, so a further skip must report the end with 0, not a frame or a
    // failure.
    EXPECT_EQ(reader->skip(), 0) << GetParam().name;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, LookThrough,
                         ::testing::Values(Range{"grey.mkv", "-c:v ffv1 -pix_fmt gray16le"},
                                           Range{"grey.mp4", "-c:v libx264 -qp 0 -pix_fmt yuv420p"},
                                           Range{"grey.webm",
                                                 "-c:v libvpx-vp9 -lossless 1 -pix_fmt yuv444p"}));

TEST(FfmpegReader, FilesWithoutAVideoSayWhy) {
  support::TempDir dir;
  dir.write("junk.mp4", std::string(3000, '\x11'));
  dir.write("empty.mkv", "");
  // The last name is never written, so it covers a path that does not exist. read_all puts
  // failures of opening and of reading into the same string, so either may carry the message.
  for (const char* name : {"junk.mp4", "empty.mkv", "missing.mp4"}) {
    const Frames got = read_all((dir / name).string());
    EXPECT_NE(got.error.find("not a video file"), std::string::npos) << name << ": " << got.error;
    EXPECT_TRUE(got.frames.empty());
  }
}

}  // namespace
