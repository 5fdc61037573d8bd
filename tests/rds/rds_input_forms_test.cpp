// Every form in which people's tools hand over the same depth map gives
// the same stereogram: plain and bit Netpbm files, interlaced PNG files,
// PNG files with data after their rows, and the picture piped in on
// standard input.
#include <gtest/gtest.h>

#include <cstdlib>

#include "rds/rds_fixtures.h"
#include "support/run.h"

namespace {

support::RunResult rds(const support::TempDir& dir, std::vector<std::string> args,
                       const std::string& stdin_text = {}, int timeout_s = 60) {
  support::RunOptions o;
  o.binary = TESSARO_RDS_BIN;
  o.args = std::move(args);
  o.cwd = dir.path();
  o.stdin_text = stdin_text;
  o.timeout_s = timeout_s;
  return support::run_program(o);
}

bool shell(const support::TempDir& dir, const std::string& command) {
  return std::system(("cd '" + dir.path().string() + "' && (" + command + ") 2>/dev/null").c_str()) == 0;
}

bool have(const char* tools) {
  return std::system(
             ("for t in " + std::string(tools) + "; do command -v $t >/dev/null || exit 1; done").c_str()) ==
         0;
}

// The classic stereogram and a free one, which read the picture by
// different readers.
const std::vector<std::vector<std::string>> kModes = {{}, {"--linking=left", "--seed=3"}};

struct Form {
  const char* name;
  const char* tools;      // what the commands need
  const char* reference;  // makes ref.* from d.pgm, the test picture's binary PGM
  const char* form;       // makes x, the same picture in another form
  bool piped = false;     // x is given on standard input
};

const Form kForms[] = {
    {"PlainPgm", "pnmtoplainpnm", "cp d.pgm ref.pgm", "pnmtoplainpnm d.pgm >x"},
    {"PlainPpm", "pgmtoppm pnmtoplainpnm", "pgmtoppm white d.pgm >ref.ppm",
     "pgmtoppm white d.pgm | pnmtoplainpnm >x"},
    {"PlainPgm16", "pamdepth pnmtoplainpnm", "pamdepth 65535 d.pgm >ref.pgm",
     "pamdepth 65535 d.pgm | pnmtoplainpnm >x"},
    {"RawPbm", "pgmtopbm pnmtopng", "pgmtopbm -threshold d.pgm | pnmtopng >ref.png",
     "pgmtopbm -threshold d.pgm >x"},
    {"PlainPbm", "pgmtopbm pnmtoplainpnm pnmtopng", "pgmtopbm -threshold d.pgm | pnmtopng >ref.png",
     "pgmtopbm -threshold d.pgm | pnmtoplainpnm >x"},
    {"CommentsAfterMagicAndMaxval", "true", "cp d.pgm ref.pgm",
     "printf 'P5# by hand\\n400 300\\n255# the raster follows\\n' >x && tail -c 120000 d.pgm >>x"},
    {"InterlacedPngImageMagick", "convert", "cp d.pgm ref.pgm", "convert d.pgm -interlace PNG png:x"},
    {"InterlacedPngNetpbm", "pnmtopng", "cp d.pgm ref.pgm", "pnmtopng -interlace d.pgm >x"},
    {"InterlacedPng16", "convert", "cp d.pgm ref.pgm",
     "convert d.pgm -depth 16 -define png:bit-depth=16 -interlace PNG png:x"},
    {"InterlacedPalettePng", "convert", "cp d.pgm ref.pgm",
     "convert d.pgm -define png:color-type=3 -interlace PNG png:x"},
    // Taller than the drawing area: the passes run on below the rows used.
    {"InterlacedTallPng", "pamscale convert", "pamscale -xsize 500 -ysize 700 d.pgm >ref.pgm",
     "pamscale -xsize 500 -ysize 700 d.pgm | convert - -interlace PNG png:x"},
    {"PipedPng", "pnmtopng", "cp d.pgm ref.pgm", "pnmtopng d.pgm >x", true},
    {"PipedTarga", "true", "cp d.pgm ref.pgm", "cp d.tga x", true},
    {"PipedPlainPgm", "pnmtoplainpnm", "cp d.pgm ref.pgm", "pnmtoplainpnm d.pgm >x", true},
    {"PipedInterlacedPng", "convert", "cp d.pgm ref.pgm", "convert d.pgm -interlace PNG png:x", true},
};

class InputForms : public testing::TestWithParam<Form> {};

TEST_P(InputForms, GiveTheReferenceStereogram) {
  const Form& f = GetParam();
  if (!have(f.tools)) GTEST_SKIP() << "missing one of: " << f.tools;
  support::TempDir dir;
  dir.write("d.pgm", rdstest::grey_pgm());
  dir.write("d.tga", rdstest::grey_tga());
  ASSERT_TRUE(shell(dir, f.reference));
  ASSERT_TRUE(shell(dir, f.form));
  const std::string ref = dir.exists("ref.png") ? "ref.png" : dir.exists("ref.ppm") ? "ref.ppm" : "ref.pgm";
  for (const auto& mode : kModes) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {ref, "ref.tga"});
    ASSERT_EQ(rds(dir, args).exit_status, 0);
    args = mode;
    args.insert(args.end(), {f.piped ? "-" : "x", "out.tga"});
    const auto r = rds(dir, args, f.piped ? dir.read("x") : "");
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    EXPECT_TRUE(dir.read("out.tga") == dir.read("ref.tga")) << (mode.empty() ? "classic" : "free");
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, InputForms, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<Form>& i) { return std::string(i.param.name); });

// Netpbm files written byte by byte: the smallest pictures, bad samples,
// and a file of no known format.
TEST(NetpbmDetails, TinyFilesBadSamplesAndUnknownFiles) {
  support::TempDir dir;
  // A 2 x 2 picture is shorter than a Targa header.
  const std::string pixels("\x10\xF0\x80\x00", 4);
  dir.write("tiny.pgm", "P5\n2 2\n255\n" + pixels);
  dir.write("tiny.tga", rdstest::tga_header(3, 8, 2, 2, true) + pixels);
  for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"--size=300x200", "--seed=3"}}) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"tiny.tga", "ref.tga"});
    ASSERT_EQ(rds(dir, args).exit_status, 0);
    args = mode;
    args.insert(args.end(), {"tiny.pgm", "out.tga"});
    const auto r = rds(dir, args);
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    EXPECT_TRUE(dir.read("out.tga") == dir.read("ref.tga"));
  }
  const std::pair<const char*, const char*> bad[] = {
      {"P2\n2 2\n255\n1 2 x 4\n", "damaged plain Netpbm file"},
      {"P3\n2 1\n255\n1 2 3 4 5", "truncated Netpbm file"},
      {"P1\n3 1\n1 0 2", "damaged plain Netpbm file"},
      {"P4\n9 2\n\xFF", "truncated Netpbm file"},
      {"This is a letter, not a picture at all.", "not a Targa, PNG or Netpbm image"},
  };
  // Free-size runs at a size the separations fit, so that the damage is
  // what is wrong.
  const std::vector<std::vector<std::string>> modes = {{}, {"--size=300x200", "--seed=3"}};
  for (const auto& [bytes, message] : bad) {
    dir.write("bad.pnm", bytes);
    for (const auto& mode : modes) {
      std::vector<std::string> args = mode;
      args.insert(args.end(), {"bad.pnm", "bad.tga"});
      const auto r = rds(dir, args);
      EXPECT_EQ(r.exit_status, 2) << bytes;
      EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
      EXPECT_FALSE(dir.exists("bad.tga"));
    }
  }
  // Standard input: empty, and not with -o DIR.
  auto r = rds(dir, {"-", "out2.tga"});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_NE(r.err.find("standard input is empty"), std::string::npos) << r.err;
  r = rds(dir, {"-", "tiny.pgm", "-o", "."});
  EXPECT_EQ(r.exit_status, 1) << r.err;
}

// A grey picture (SRC) as PNG files whose zlib stream goes on after the
// rows: PREFIX0.png grey and PREFIX3.png with a grey palette (which libpng
// reads, not the fast path), with 10 bytes after the rows when N is 0 or
// else N MiB of zeros: one compressed MiB repeated, each piece ending on
// a byte, so that a file of a few MB carries gigabytes.
const char* const kMakeSurplus = R"(
import struct, sys, zlib
from PIL import Image
src, prefix, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
im = Image.open(src).convert('L')
w, h = im.size
px = im.tobytes()
raw = b''.join(b'\0' + px[y * w:(y + 1) * w] for y in range(h))
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
def png(name, z, colour):
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, colour, 0, 0, 0))
    if colour == 3: out += chunk(b'PLTE', bytes(v for i in range(256) for v in (i, i, i)))
    for i in range(0, len(z), 1 << 20): out += chunk(b'IDAT', z[i:i + (1 << 20)])
    open(name, 'wb').write(out + chunk(b'IEND', b''))
mib = 1 << 20
z = zlib.compress(raw + b'\0' * 10)
if n > 0:
    c = zlib.compressobj(9)
    head = c.compress(raw) + c.flush(zlib.Z_SYNC_FLUSH)
    c.compress(b'\0' * mib); c.flush(zlib.Z_SYNC_FLUSH)
    piece = c.compress(b'\0' * mib) + c.flush(zlib.Z_SYNC_FLUSH)
    a = zlib.adler32(raw); lo = a & 0xffff; hi = ((a >> 16) + lo * n * mib) % 65521
    z = head + piece * n + c.flush()[:-4] + struct.pack('>I', (hi << 16) | lo)
for colour in (0, 3): png('%s%d.png' % (prefix, colour), z, colour)
)";

TEST(SurplusImageData, ReadingStopsAtTheRowsEndOnEveryPath) {
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "no Pillow";
  support::TempDir dir;
  dir.write("d.pgm", rdstest::grey_pgm());
  dir.write("make.py", kMakeSurplus);
  // 30 GiB after the rows in 30 MB of file: reading it would take minutes.
  ASSERT_TRUE(
      shell(dir, "/usr/bin/python3 make.py d.pgm ten 0 && /usr/bin/python3 make.py d.pgm huge 30000"));
  for (const auto& mode : kModes) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"d.pgm", "ref.tga"});
    ASSERT_EQ(rds(dir, args).exit_status, 0);
    for (const char* name : {"ten0.png", "ten3.png", "huge0.png", "huge3.png"}) {
      args = mode;
      args.insert(args.end(), {name, "out.tga"});
      const auto r = rds(dir, args, "", 30);
      ASSERT_EQ(r.exit_status, 0) << name << "\n" << support::describe(r);
      EXPECT_TRUE(dir.read("out.tga") == dir.read("ref.tga")) << name;
    }
  }
  // As the pattern picture, and a stereogram to reveal.
  ASSERT_EQ(rds(dir, {"--pattern=d.pgm", "d.pgm", "pref.tga"}).exit_status, 0);
  ASSERT_EQ(rds(dir, {"--separation=90,60", "d.pgm", "st.tga"}).exit_status, 0);
  ASSERT_TRUE(shell(dir, "/usr/bin/python3 make.py st.tga st 3000"));
  ASSERT_EQ(rds(dir, {"--reveal", "st.tga", "rref.png"}).exit_status, 0);
  for (const char* name : {"ten0.png", "huge3.png"}) {
    const auto r = rds(dir, {std::string("--pattern=") + name, "d.pgm", "p.tga"}, "", 30);
    ASSERT_EQ(r.exit_status, 0) << name << "\n" << support::describe(r);
    EXPECT_TRUE(dir.read("p.tga") == dir.read("pref.tga")) << name;
  }
  for (const char* name : {"st0.png", "st3.png"}) {
    const auto r = rds(dir, {"--reveal", name, "r.png"}, "", 30);
    ASSERT_EQ(r.exit_status, 0) << name << "\n" << support::describe(r);
    EXPECT_TRUE(dir.read("r.png") == dir.read("rref.png")) << name;
  }
}

}  // namespace

namespace {

// An interlaced file is held whole (or the rows that land) until its last
// pass: a small file that claims wide rows is refused before they are held.
TEST(InterlacedPng, AClaimTheDataCannotHoldIsRefused) {
  if (std::system("/usr/bin/python3 -c 'import zlib' 2>/dev/null") != 0) GTEST_SKIP() << "no Python";
  support::TempDir dir;
  dir.write(
      "make.py",
      "import struct, zlib\n"
      "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
      "ihdr = struct.pack('>IIBBBBB', 65535, 400, 8, 2, 0, 0, 1)\n"
      "open('wide.png', 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', ihdr) +\n"
      "    chunk(b'IDAT', zlib.compress(bytes(1000))) + chunk(b'IEND', b''))\n");
  ASSERT_TRUE(shell(dir, "/usr/bin/python3 make.py"));
  for (const auto& mode : kModes) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"wide.png", "out.tga"});
    const auto r = rds(dir, args);
    EXPECT_EQ(r.exit_status, 2) << support::describe(r);
    EXPECT_NE(r.err.find("cannot hold"), std::string::npos) << r.err;
  }
}

}  // namespace
