// tessaro-rds with the free-size options, as a user runs it: the result
// never depends on --jobs, bad command lines and bad files get their exit
// status, many inputs go to a directory, --reveal gives the depth back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rds_fixtures.h"
#include "support/peers.h"
#include "support/run.h"

namespace {

using rdstest::grey_tga;

// Runs a Python snippet with Pillow in `dir`.
void python(const support::TempDir& dir, const std::string& code) {
  dir.write("make.py", "from PIL import Image\n" + code);
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && /usr/bin/python3 make.py").c_str()), 0) << code;
}

struct Targa {
  int width = 0, height = 0, bpp = 0;
  std::string pixels;
};
Targa parse_targa(const std::string& f) {
  Targa t;
  if (f.size() < 18) return t;
  const auto u = [&](int i) { return static_cast<unsigned char>(f[i]); };
  t.width = u(12) | (u(13) << 8);
  t.height = u(14) | (u(15) << 8);
  t.bpp = u(16) / 8;
  t.pixels = f.substr(18);
  return t;
}

// Every combination that takes another path through the generator.
const std::vector<std::vector<std::string>> kPictureCases = {
    {"--linking=symmetric"},
    {"--linking=left", "--pattern=super"},
    {"--pattern=colour", "--oversample=4"},
    {"--pattern=16", "--guides=top", "--cross-eyed"},
    {"--pattern=pattern.tga", "--oversample=3", "--guides=bottom"},
    {"--pattern=grey", "--texture=pattern.tga", "--levels=16"},
};

TEST(RdsFree, TheBytesNeverDependOnTheThreads) {
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  dir.write("pattern.tga", rdstest::color_tga());
  for (const auto& c : kPictureCases) {
    std::string ref;
    for (const char* jobs : {"--jobs=1", "--jobs=3", "--jobs=16"}) {
      std::vector<std::string> args = c;
      args.insert(args.end(), {jobs, "--size=700x520", "--seed=7", "d.tga", "-"});
      const auto r = support::run_rds(dir, args);
      ASSERT_EQ(r.exit_status, 0) << c[0] << " " << jobs << "\n" << support::describe(r);
      ASSERT_EQ(r.out.size(), 18u + 700u * 520u * parse_targa(r.out).bpp);
      if (ref.empty()) {
        ref = r.out;
      } else {
        EXPECT_TRUE(r.out == ref) << c[0] << " " << jobs;
      }
    }
  }
}

TEST(RdsFree, ClassicOutputWithoutNewOptionsAndFreeOutputWithThem) {
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  ASSERT_EQ(support::run_rds(dir, {"d.tga", "classic.tga"}).exit_status, 0);
  // File options alone do not change the picture.
  ASSERT_EQ(support::run_rds(dir, {"--jobs=4", "--format=tga", "d.tga", "jobs.tga"}).exit_status, 0);
  EXPECT_TRUE(dir.read("classic.tga") == dir.read("jobs.tga"));
  // Any picture option does: the depth map's own size, 400 x 300.
  ASSERT_EQ(support::run_rds(dir, {"--linking=left", "d.tga", "free.tga"}).exit_status, 0);
  const Targa free = parse_targa(dir.read("free.tga"));
  EXPECT_EQ(free.width, rdstest::kWidth);
  EXPECT_EQ(free.height, rdstest::kHeight);
}

TEST(RdsFree, BadCommandLinesAndFilesGetTheirStatus) {
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  dir.write("garbage.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not really");
  dir.write("notadir", "x");
  // Wider than the engine takes a depth map (32768): refused, not a crash.
  dir.write("wide.tga", rdstest::tga_header(3, 8, 40000, 2, true) + std::string(80000, '\0'));
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      {{"--size=0x300", "d.tga", "o.tga"}, 1},
      {{"--size=40000x300", "d.tga", "o.tga"}, 1},
      {{"--size=640", "d.tga", "o.tga"}, 1},
      {{"--oversample=0", "d.tga", "o.tga"}, 1},
      {{"--oversample=9", "d.tga", "o.tga"}, 1},
      {{"--separation=40,80", "d.tga", "o.tga"}, 1},    // near beyond far
      {{"--separation=500,100", "d.tga", "o.tga"}, 1},  // far wider than the picture
      {{"--dpi=0", "d.tga", "o.tga"}, 1},
      {{"--depth=1", "d.tga", "o.tga"}, 1},
      {{"--levels=1", "d.tga", "o.tga"}, 1},
      {{"--linking=right", "d.tga", "o.tga"}, 1},
      {{"--guides=left", "d.tga", "o.tga"}, 1},
      {{"--jobs=0", "d.tga", "o.tga"}, 1},
      {{"--format=gif", "d.tga", "o.tga"}, 1},
      {{"--pattern=missing.png", "d.tga", "o.tga"}, 1},
      {{"--pattern=garbage.png", "d.tga", "o.tga"}, 1},
      {{"--texture=missing.tga", "d.tga", "o.tga"}, 1},
      {{"--reveal=sideways", "d.tga", "o.png"}, 1},
      {{"--reveal", "d.tga"}, 1},
      {{"--depth-map=m.tga", "--size=640x480", "d.tga", "o.tga"}, 1},
      {{"--linking=left", "missing.tga", "o.tga"}, 2},
      {{"--linking=left", "garbage.png", "o.tga"}, 2},
      {{"--linking=left", "--size=1000x20", "--separation=50,30", "wide.tga", "o.tga"}, 2},
      {{"--reveal", "missing.tga", "o.png"}, 2},
      {{"--linking=left", "d.tga", "notadir/o.tga"}, 3},
      {{"--reveal", "d.tga", "notadir/o.png"}, 3},
  };
  for (const auto& c : cases) {
    const auto r = support::run_rds(dir, c.args);
    EXPECT_EQ(r.exit_status, c.status) << c.args[0] << "\n" << support::describe(r);
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(dir.exists("o.tga") || dir.exists("o.png") || dir.exists("m.tga")) << c.args[0];
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

// --black-percent takes the classic range with the free-size options too,
// with the same meaning at its ends: below 0 no black dots, from 100 on
// only black ones.
TEST(RdsFree, BlackPercentBeyondItsEndsMeansNoneOrAll) {
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  for (const auto& [value, grey] : {std::pair{"-5", '\xff'}, std::pair{"150", '\0'}}) {
    const auto r =
        support::run_rds(dir, {"--size=300x200", std::string("--black-percent=") + value, "d.tga", "-"});
    ASSERT_EQ(r.exit_status, 0) << value << "\n" << support::describe(r);
    const Targa t = parse_targa(r.out);
    ASSERT_EQ(t.bpp, 1);
    EXPECT_EQ(std::count(t.pixels.begin(), t.pixels.end(), grey), 300 * 200) << value;
  }
}

TEST(RdsFree, ManyInputsIntoADirectory) {
  support::TempDir dir;
  dir.write("a.tga", grey_tga());
  dir.write("b.tga", grey_tga(false));
  dir.write("broken.tga", grey_tga().substr(0, 5000));
  std::filesystem::create_directory(dir / "out");
  // A bad input among good ones: the others are still made, the status says so.
  auto r = support::run_rds(dir, {"--linking=left", "a.tga", "broken.tga", "b.tga", "-o", "out"});
  EXPECT_EQ(r.exit_status, 2) << support::describe(r);
  EXPECT_NE(r.err.find("broken.tga"), std::string::npos);
  EXPECT_TRUE(dir.exists("out/a.tga"));
  EXPECT_TRUE(dir.exists("out/b.tga"));
  EXPECT_FALSE(dir.exists("out/broken.tga"));
  // The same picture upside down in the file gives the same stereogram.
  EXPECT_TRUE(dir.read("out/a.tga") == dir.read("out/b.tga"));
  // --format, and the classic stereogram without picture options.
  r = support::run_rds(dir, {"--format=png", "a.tga", "b.tga", "-o", "out"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_EQ(dir.read("out/a.png").substr(1, 3), "PNG");
  EXPECT_EQ(parse_targa(dir.read("out/a.tga")).width, rdstest::kWidth);
  // Two inputs of the same base name would overwrite each other.
  std::filesystem::create_directory(dir / "sub");
  dir.write("sub/a.tga", grey_tga());
  r = support::run_rds(dir, {"a.tga", "sub/a.tga", "-o", "out"});
  EXPECT_EQ(r.exit_status, 1) << support::describe(r);
}

// Files made side by side on shares of the threads are the files made
// one at a time.
TEST(RdsFree, FilesSideBySideAreTheFilesMadeAlone) {
  support::TempDir dir;
  std::vector<std::string> inputs;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "m" + std::to_string(i) + ".tga";
    dir.write(name, grey_tga(i % 2 == 0));
    inputs.push_back(name);
  }
  dir.write("m4.tga", rdstest::color_tga());
  for (const char* jobs : {"--jobs=1", "--jobs=3", "--jobs=16"}) {
    std::vector<std::string> args = {jobs, "--pattern=colour", "--seed=9"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"-o", "out"});
    const auto r = support::run_rds(dir, args);
    ASSERT_EQ(r.exit_status, 0) << jobs << "\n" << support::describe(r);
    for (const std::string& in : inputs) {
      const auto alone = support::run_rds(dir, {"--jobs=2", "--pattern=colour", "--seed=9", in, "-"});
      ASSERT_EQ(alone.exit_status, 0);
      EXPECT_TRUE(dir.read("out/" + in) == alone.out) << jobs << " " << in;
    }
  }
}

// The PNG output holds the Targa output's pixels, read back by Pillow.
TEST(RdsFree, PngOutputHasTheSamePixels) {
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is not installed";
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  for (const char* pattern : {"--pattern=bw", "--pattern=colour"}) {
    ASSERT_EQ(support::run_rds(dir, {pattern, "--size=900x700", "d.tga", "s.tga"}).exit_status, 0);
    ASSERT_EQ(support::run_rds(dir, {pattern, "--size=900x700", "d.tga", "s.png"}).exit_status, 0);
    python(dir,
           "a = Image.open('s.tga'); b = Image.open('s.png')\n"
           "assert a.size == b.size == (900, 700), (a.size, b.size)\n"
           "assert a.convert('RGB').tobytes() == b.convert('RGB').tobytes()\n");
  }
}

// 16-bit depth keeps its low byte in the free generator; the classic
// stereogram counts the high byte only, as before.
TEST(RdsFree, SixteenBitDepthKeepsItsPrecision) {
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is not installed";
  support::TempDir dir;
  python(dir,
         "w, h = 800, 200\n"
         "fine = [int(40000 * x / (w - 1)) for x in range(w)] * h\n"
         "for name, px in (('fine.png', fine), ('coarse.png', [v & 0xFF00 for v in fine])):\n"
         "    im = Image.new('I;16', (w, h)); im.putdata(px); im.save(name)\n");
  for (const char* opt : {"--linking=symmetric", "--linking=left"}) {
    ASSERT_EQ(support::run_rds(dir, {opt, "--separation=100,60", "fine.png", "f.tga"}).exit_status, 0);
    ASSERT_EQ(support::run_rds(dir, {opt, "--separation=100,60", "coarse.png", "c.tga"}).exit_status, 0);
    EXPECT_FALSE(dir.read("f.tga") == dir.read("c.tga")) << opt;
  }
  ASSERT_EQ(support::run_rds(dir, {"fine.png", "f.tga"}).exit_status, 0);
  ASSERT_EQ(support::run_rds(dir, {"coarse.png", "c.tga"}).exit_status, 0);
  EXPECT_TRUE(dir.read("f.tga") == dir.read("c.tga"));
}

// Rows that come top first are held in a ring of the rows still needed,
// rows that come bottom first whole: the same picture stored either way
// gives the same stereogram, shrunk, kept or enlarged, on one thread or
// several.
TEST(RdsFree, DepthRowsHeldInARingGiveWhatTheWholeMapGives) {
  support::TempDir dir;
  dir.write("top.tga", grey_tga(true));
  dir.write("bottom.tga", grey_tga(false));
  for (const char* size : {"--size=400x250", "--size=400x300", "--size=700x520"})
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
      const auto top = support::run_rds(dir, {size, jobs, "--linking=symmetric", "--seed=5", "top.tga", "-"});
      const auto bottom =
          support::run_rds(dir, {size, jobs, "--linking=symmetric", "--seed=5", "bottom.tga", "-"});
      ASSERT_EQ(top.exit_status, 0) << size << " " << jobs << "\n" << support::describe(top);
      ASSERT_EQ(bottom.exit_status, 0) << size << " " << jobs << "\n" << support::describe(bottom);
      EXPECT_TRUE(top.out == bottom.out) << size << " " << jobs;
    }
}

// A 16-bit PNG streams through the reader while the rows are rendered:
// longer than the reader's ring of rows, with runs of Paeth rows and other
// filters, it gives the same stereogram as the same depth map read whole
// from a PGM file, for any number of threads. Damage found late (the last
// image data's checksum) leaves the old output in place and nothing else.
TEST(RdsFree, StreamedPngDepthMapsGiveTheStereogramOfTheWholeMap) {
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is not installed";
  support::TempDir dir;
  python(dir,
         "import math\n"
         "w, h = 900, 700\n"
         "px = [int(30000 + 25000 * math.sin(x / 40.0) * math.cos(y / 55.0)) if (x // 150 + y // 120) % 3 "
         "else (x * 7 + y * 13) % 65536 for y in range(h) for x in range(w)]\n"
         "im = Image.new('I;16', (w, h)); im.putdata(px); im.save('d.png')\n"
         "open('d.pgm', 'wb').write(b'P5\\n%d %d\\n65535\\n' % (w, h) + "
         "b''.join(v.to_bytes(2, 'big') for v in px))\n");
  const std::vector<std::string> opts = {"--linking=symmetric", "--separation=120,80", "--seed=3"};
  const auto run = [&](const std::string& jobs, const std::string& input, const std::string& output) {
    std::vector<std::string> args = opts;
    args.insert(args.end(), {jobs, input, output});
    return support::run_rds(dir, args);
  };
  const auto whole = run("--jobs=1", "d.pgm", "-");
  ASSERT_EQ(whole.exit_status, 0) << support::describe(whole);
  ASSERT_EQ(whole.out.size(), 18u + 900u * 700u);
  for (const char* jobs : {"--jobs=1", "--jobs=2", "--jobs=5", "--jobs=16"}) {
    const auto r = run(jobs, "d.png", "-");
    ASSERT_EQ(r.exit_status, 0) << jobs << "\n" << support::describe(r);
    EXPECT_TRUE(r.out == whole.out) << jobs;
  }

  // The last IDAT chunk's last data byte flipped: its checksum fails.
  std::string bad = dir.read("d.png");
  const std::size_t iend = bad.rfind("IEND");
  ASSERT_NE(iend, std::string::npos);
  bad[iend - 4 - 4 - 1] = static_cast<char>(bad[iend - 4 - 4 - 1] ^ 0x10);
  dir.write("bad.png", bad);
  dir.write("out.tga", "the old picture");
  for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
    const auto r = run(jobs, "bad.png", "out.tga");
    EXPECT_EQ(r.exit_status, 2) << jobs << "\n" << support::describe(r);
    EXPECT_NE(r.err.find("checksum"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("out.tga"), "the old picture") << jobs;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

// The depth as decoded: a raised box on a far plane comes back raised,
// for either linking; a cross-eyed stereogram decodes reversed unless
// the decoder is told.
TEST(RdsFree, RevealGivesTheDepthBack) {
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is not installed";
  support::TempDir dir;
  python(dir,
         "im = Image.new('L', (640, 400), 0)\n"
         "im.paste(255, (200, 120, 440, 280))\n"
         "im.save('box.png')\n");
  struct Case {
    std::vector<std::string> make, reveal;
    bool raised;
  };
  const std::vector<Case> cases = {
      {{"--linking=symmetric"}, {}, true}, {{"--linking=left", "--pattern=colour"}, {}, true},
      {{"--oversample=4"}, {}, true},      {{"--cross-eyed"}, {"--cross-eyed"}, true},
      {{"--cross-eyed"}, {}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> make = c.make, reveal = {"--reveal", "--separation=90,60"};
    make.insert(make.end(), {"--separation=90,60", "box.png", "s.png"});
    reveal.insert(reveal.end(), c.reveal.begin(), c.reveal.end());
    reveal.insert(reveal.end(), {"s.png", "r.png"});
    ASSERT_EQ(support::run_rds(dir, make).exit_status, 0) << make[0];
    const auto r = support::run_rds(dir, reveal);
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    // Mean decoded brightness inside the box against a band of far plane
    // beside it (away from the left edge, where nothing is linked yet).
    python(dir,
           "im = Image.open('r.png').convert('L')\n"
           "assert im.size == (640, 400), im.size\n"
           "mean = lambda box: sum(im.crop(box).getdata()) / ((box[2]-box[0]) * (box[3]-box[1]))\n"
           "inside, outside = mean((240, 150, 400, 250)), mean((480, 150, 600, 250))\n"
           "open('verdict', 'w').write('raised' if inside > outside + 60 else\n"
           "                           'sunk' if outside > inside + 60 else 'flat %f %f' % (inside, "
           "outside))\n");
    EXPECT_EQ(dir.read("verdict"), c.raised ? "raised" : "sunk") << make[0] << " " << reveal[1];
  }
  // The anaglyph: a colour picture of the same size.
  ASSERT_EQ(support::run_rds(dir, {"--reveal=anaglyph", "--separation=90,60", "s.png", "a.png"}).exit_status,
            0);
  python(dir, "a = Image.open('a.png'); assert a.size == (640, 400) and a.mode == 'RGB', (a.size, a.mode)\n");
}

}  // namespace

namespace {

// A raised box (box.png) and its stereogram at separations 90 to 60 (s.png).
void box_stereogram(const support::TempDir& dir) {
  python(dir,
         "im = Image.new('L', (640, 400), 0)\n"
         "im.paste(255, (200, 120, 440, 280))\n"
         "im.save('box.png')\n");
  ASSERT_EQ(support::run_rds(dir, {"--separation=90,60", "box.png", "s.png"}).exit_status, 0);
}

// tessaro-rds --reveal with `args` (hints and the input), into r.png.
support::RunResult reveal_into_r(const support::TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> a = {"--reveal"};
  a.insert(a.end(), args.begin(), args.end());
  a.push_back("r.png");
  return support::run_rds(dir, a);
}

// A picture that is no stereogram is said to be none (exit 2, no output),
// and a stereogram's reveal says how much of it decoded.
TEST(RdsFree, RevealSaysWhetherItFoundAStereogram) {
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is not installed";
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(box_stereogram(dir));
  python(dir,
         "import random\n"
         "random.seed(5)\n"
         "Image.new('L', (640, 400), 128).save('grey.png')\n"
         "Image.frombytes('RGB', (640, 400), bytes(random.getrandbits(8) for _ in range(640 * 400 * 3)))"
         ".save('noise.png')\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"box.png"},
                                               {"grey.png"},
                                               {"noise.png"},
                                               {"--separation=90,60", "noise.png"}}) {
    const auto r = reveal_into_r(dir, args);
    EXPECT_EQ(r.exit_status, 2) << support::describe(r);
    EXPECT_NE(r.err.find("no stereogram found"), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("r.png")) << args[0];
  }
  const auto r = reveal_into_r(dir, {"s.png"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_NE(r.err.find("% of the picture decoded clearly"), std::string::npos) << r.err;
}

// Separations or a geometry meant for another stereogram: a multiple of
// its repeat would decode to garbage; they are refused with the repeat.
TEST(RdsFree, RevealRefusesHintsThatDoNotFit) {
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is not installed";
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(box_stereogram(dir));
  for (const std::vector<std::string>& hint : {std::vector<std::string>{"--dpi=300"},
                                               {"--separation=190,170"},
                                               {"--separation=30,20"},
                                               {"--separation=600,60"}}) {
    std::vector<std::string> args = hint;
    args.push_back("s.png");
    const auto r = reveal_into_r(dir, args);
    EXPECT_EQ(r.exit_status, 2) << hint[0] << ": " << support::describe(r);
    EXPECT_FALSE(dir.exists("r.png")) << hint[0];
  }
  const auto r = reveal_into_r(dir, {"--dpi=300", "s.png"});
  EXPECT_NE(r.err.find("--separation=90,"), std::string::npos) << r.err;
}

// A very wide picture costs bounded time and memory: the guess looks at a
// bounded number of places, the decoder keeps a few rows.
TEST(RdsFree, RevealOfAVeryWidePictureIsBounded) {
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is not installed";
  support::TempDir dir;
  python(dir,
         "import random\n"
         "random.seed(9)\n"
         "Image.frombytes('RGB', (16384, 256), random.randbytes(16384 * 256 * 3)).save('wide.png')\n");
  // AddressSanitizer reserves terabytes of address space for itself: there
  // the bound on memory is left to the build without it.
#ifdef __SANITIZE_ADDRESS__
  const char* limit = "true";
#else
  const char* limit = "ulimit -v 1000000";
#endif
  const auto r = support::run_rds_in_shell(dir, limit, "--reveal wide.png r.png");
  EXPECT_EQ(r.exit_status, 2) << support::describe(r);
  EXPECT_NE(r.err.find("no stereogram found"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// --size keeps the depth map's proportions unless --fit says otherwise: a
// 400x300 map in 800x300 leaves 200 columns of far plane each side, which
// repeat at exactly the far separation; stretched or cropped to cover, the
// map's own ground fills them.
TEST(RdsFree, SizeKeepsTheProportionsUnlessFitSaysOtherwise) {
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  const auto far_rows = [&](const std::vector<std::string>& fit) {
    std::vector<std::string> args = {"--size=800x300", "--separation=40,30", "--pattern=colour"};
    args.insert(args.end(), fit.begin(), fit.end());
    args.insert(args.end(), {"d.tga", "-"});
    const auto r = support::run_rds(dir, args);
    EXPECT_EQ(r.exit_status, 0) << support::describe(r);
    const Targa t = parse_targa(r.out);
    EXPECT_EQ(t.width, 800);
    EXPECT_EQ(t.height, 300);
    int rows = 0;
    for (int y = 0; y < t.height; ++y) {
      bool repeats = true;
      for (int x = 0; x < 160 && repeats; ++x)
        for (int c = 0; c < 3; ++c)
          repeats &= t.pixels[(static_cast<std::size_t>(y) * 800 + x) * 3 + c] ==
                     t.pixels[(static_cast<std::size_t>(y) * 800 + x + 40) * 3 + c];
      rows += repeats;
    }
    return rows;
  };
  EXPECT_EQ(far_rows({}), 300);
  EXPECT_EQ(far_rows({"--fit=contain"}), 300);
  EXPECT_EQ(far_rows({"--fit=cover"}), 0);
  EXPECT_EQ(far_rows({"--fit=stretch"}), 0);
  const auto bad = support::run_rds(dir, {"--size=800x300", "--fit=squash", "d.tga", "-"});
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_NE(bad.err.find("--fit"), std::string::npos) << bad.err;
  EXPECT_TRUE(bad.out.empty());
}

}  // namespace
