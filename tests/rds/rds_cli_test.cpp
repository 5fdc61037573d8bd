// tessaro-rds as a user meets it: options, inputs, outputs and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rds/options.h"
#include "rds_fixtures.h"
#include "support/run.h"
#include "version.h"

namespace {

using rdstest::grey_tga;

// The form with `=` and the form with the value in the next argument are mixed in one command
// line. `--black-percent` is followed by `-5`, so a value that begins with a dash must be taken as
// the value and not as another option.
TEST(RdsOptions, ParsesEveryOptionInBothForms) {
  rds::Options opt;
  const char* argv[] = {"tessaro-rds",    "--kind=super", "--invert", "--black-percent",   "-5",
                        "--background=3", "--seed",       "99",       "--depth-map=d.tga", "in.png",
                        "out.png"};
  // The 11 is the length of `argv`, program name included, and has to change along with the array.
  const auto action = rds::parse_options(11, argv, opt);
  ASSERT_TRUE(action) << action.error().message();
  EXPECT_EQ(*action, rds::Action::kRun);
  EXPECT_EQ(opt.kindoffset, 48);
  EXPECT_TRUE(opt.invert);
  EXPECT_EQ(opt.black_percent, -5);
  EXPECT_EQ(opt.background, 3);
  EXPECT_EQ(opt.seed, 99u);
  EXPECT_EQ(opt.depth_map, "d.tga");
  EXPECT_EQ(opt.input, "in.png");
  EXPECT_EQ(opt.output, "out.png");
}

TEST(RdsOptions, RejectsBadCommandLines) {
  // Each row has a single fault and is otherwise complete, so a refusal can only come from the
  // fault named beside it.
  const std::vector<std::vector<const char*>> cases = {
      {"in"},                               // no output
      {"a", "b", "c"},                      // three files
      {"--kind=5", "a", "b"},               // no such kind
      {"--background=16", "a", "b"},        // level out of range
      {"--black-percent=40000", "a", "b"},  // not 16 bits
      {"--seed=-1", "a", "b"},              // negative seed
      {"--seed=12x", "a", "b"},             // not a number
      {"--colour=red", "a", "b"},           // unknown option
      {"--invert=yes", "a", "b"},           // flag with a value
      {"a", "b", "--kind"},                 // value missing
      {"-", "b", "-o", "d"},                // standard input with an output directory
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"tessaro-rds"};
    argv.insert(argv.end(), c.begin(), c.end());
    // Fresh options for each row keep a value parsed from one command line out of the next.
    rds::Options opt;
    const auto action = rds::parse_options(static_cast<int>(argv.size()), argv.data(), opt);
    // Ends the whole test at the first row that is accepted, because the next line may only ask
    // for an error when there is one.
    ASSERT_FALSE(action) << c[0];
    EXPECT_FALSE(action.error().message().empty());
  }
}

TEST(RdsCli, HelpVersionAndUsageErrors) {
  support::TempDir dir;
  auto help = support::run_rds(dir, {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("Usage: tessaro-rds"), std::string::npos);
  auto version = support::run_rds(dir, {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  // The two literals are joined by the compiler, so `TESSARO_VERSION` has to be a string literal.
  EXPECT_NE(version.out.find("tessaro-rds " TESSARO_VERSION), std::string::npos);
  // Neither file exists, yet the status expected is 1 and not the 2 of an unreadable input: the
  // command line is judged before the files are.
  auto bad = support::run_rds(dir, {"--kind=7", "a.tga", "b.tga"});
  EXPECT_EQ(bad.exit_status, 1);
  EXPECT_NE(bad.err.find("--kind"), std::string::npos);
}

TEST(RdsCli, FileSizesAndPngOutput) {
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  ASSERT_EQ(support::run_rds(dir, {"d.tga", "bw.tga"}).exit_status, 0);
  ASSERT_EQ(support::run_rds(dir, {"--kind=4", "d.tga", "c.tga"}).exit_status, 0);
  ASSERT_EQ(support::run_rds(dir, {"--depth-map", "map.tga", "d.tga", "s.png"}).exit_status, 0);
  // Each Targa size is an 18-byte header plus the pixels: 307,200 bytes at one byte each, three
  // times that (921,600) for the colour kind, and 572 x 465 = 265,980 for the depth map.
  EXPECT_EQ(std::filesystem::file_size(dir / "bw.tga"), 307218u);
  EXPECT_EQ(std::filesystem::file_size(dir / "c.tga"), 921618u);
  EXPECT_EQ(std::filesystem::file_size(dir / "map.tga"), 265998u);
  const std::string png = dir.read("s.png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");

  // The depth map holds level x 16: the box (grey 200, level 12) and the
  // uncovered area at the background level 7.
  const std::string map = dir.read("map.tga");
  // Skips the header, then 50 rows of 572 bytes, then 100 columns. The cast matters: 12 * 16 = 192
  // would read as -64 where `char` is signed.
  EXPECT_EQ(static_cast<unsigned char>(map[18 + 50 * 572 + 100]), 12 * 16);
  EXPECT_EQ(static_cast<unsigned char>(map[18 + 400 * 572 + 500]), 7 * 16);
}

TEST(RdsCli, StandardOutputCarriesTheTargaFile) {
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  ASSERT_EQ(support::run_rds(dir, {"d.tga", "file.tga"}).exit_status, 0);
  auto piped = support::run_rds(dir, {"d.tga", "-"});
  ASSERT_EQ(piped.exit_status, 0);
  // Equality of all the bytes also proves that no message is mixed into standard output. Comparing
  // inside `EXPECT_TRUE` keeps a failure from printing both pictures.
  EXPECT_TRUE(piped.out == dir.read("file.tga"));
}

// The runs differ in nothing but the seed. The first comparison also needs runs to be repeatable:
// dots that depended on the time or the process would fail it.
TEST(RdsCli, SeedAndKindChangeTheDots) {
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  ASSERT_EQ(support::run_rds(dir, {"d.tga", "a.tga"}).exit_status, 0);
  ASSERT_EQ(support::run_rds(dir, {"--seed=1", "d.tga", "b.tga"}).exit_status, 0);
  ASSERT_EQ(support::run_rds(dir, {"--seed=2", "d.tga", "c.tga"}).exit_status, 0);
  EXPECT_TRUE(dir.read("a.tga") == dir.read("b.tga"));  // 1 is the default
  EXPECT_FALSE(dir.read("a.tga") == dir.read("c.tga"));
}

TEST(RdsCli, EveryInputFormGivesTheSameStereogram) {
  support::TempDir dir;
  dir.write("top.tga", grey_tga(true));
  dir.write("bottom.tga", grey_tga(false));
  dir.write("color.tga", rdstest::color_tga());
  ASSERT_EQ(support::run_rds(dir, {"top.tga", "ref.tga"}).exit_status, 0);
  for (const char* name : {"bottom.tga", "color.tga"}) {
    // `out.tga` is reused on every turn, so the run must be known to have succeeded; otherwise the
    // comparison could pass on the previous picture.
    ASSERT_EQ(support::run_rds(dir, {name, "out.tga"}).exit_status, 0) << name;
    EXPECT_TRUE(dir.read("out.tga") == dir.read("ref.tga")) << name;
  }
  // PNG inputs of every colour type, written by ImageMagick from the same picture.
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  dir.write("d.pgm", rdstest::grey_pgm());
  const std::vector<std::string> conversions = {"-type Grayscale -depth 8", "-type Grayscale -depth 16",
                                                "-type TrueColor -depth 8", "-type TrueColorAlpha -depth 8",
                                                "-type GrayscaleAlpha -depth 16"};
  for (const auto& how : conversions) {
    // The quotes keep a directory name with spaces in one piece, and `&&` makes a failed `cd`
    // count as a failed conversion. The `PNG:` prefix fixes the output format.
    const std::string cmd = "cd '" + dir.path().string() + "' && convert d.pgm " + how + " PNG:in.png";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << how;
    ASSERT_EQ(support::run_rds(dir, {"in.png", "out.tga"}).exit_status, 0) << how;
    EXPECT_TRUE(dir.read("out.tga") == dir.read("ref.tga")) << how;
  }
  // A palette PNG: the picture with each grey cut to a multiple of 16, so
  // that no tool has to quantise it; the levels, and so the stereogram,
  // stay the same.
  dir.write("few.pgm", rdstest::grey_pgm(0xF0));
  // For example, grey 200 is cut to 192, and both are level 12. At most 16 greys remain, which fit
  // easily in a palette of 256.
  const std::string cd = "cd '" + dir.path().string() + "' && ";
  ASSERT_EQ(std::system((cd + "convert few.pgm -type Palette PNG8:pal.png").c_str()), 0);
  ASSERT_EQ(support::run_rds(dir, {"pal.png", "pal.tga"}).exit_status, 0);
  EXPECT_TRUE(dir.read("pal.tga") == dir.read("ref.tga"));
}

// Status 2 stands for an input that cannot be used, against 1 for a bad command line and 3 for a
// failed write. In `rle.tga` the 40 zero bytes read as ten raw packets of one 24-bit pixel, four
// bytes each, so six pixels are lacking.
TEST(RdsCli, BadInputsGiveAMessageAndStatus2) {
  support::TempDir dir;
  const std::string good = grey_tga();
  dir.write("truncated.tga", good.substr(0, good.size() / 2));
  // Run-length encoded, but the packets stop short of the 16 pixels.
  dir.write("rle.tga", rdstest::tga_header(10, 24, 4, 4, true) + std::string(40, '\0'));
  // The 16 bytes are right for 4 x 4 pixels of 8 bits, so only the pairing of true-colour type 2
  // with that depth is at fault.
  dir.write("type2depth8.tga", rdstest::tga_header(2, 8, 4, 4, true) + std::string(16, '\0'));
  dir.write("empty.tga", rdstest::tga_header(3, 8, 0, 465, true));
  dir.write("text.tga", "This is not a picture at all, just some words.\n");
  dir.write("short.tga", "abc");
  // The PNG signature is intact, so the file is recognised as PNG and has to fail on what follows.
  dir.write("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
  std::filesystem::create_directory(dir / "adir");
  for (const char* name : {"missing.tga", "truncated.tga", "rle.tga", "type2depth8.tga", "empty.tga",
                           "text.tga", "short.tga", "broken.png", "adir"}) {
    auto r = support::run_rds(dir, {name, "out.tga"});
    EXPECT_EQ(r.exit_status, 2) << name << "\n" << support::describe(r);
    EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    // Checked on every turn, since all the inputs share one directory and one output name.
    EXPECT_FALSE(dir.exists("out.tga")) << name;
  }
}

TEST(RdsCli, AFailedWriteKeepsTheExistingOutput) {
  support::TempDir dir;
  dir.write("d.tga", grey_tga());
  dir.write("out.tga", "precious old picture");
  // 100 blocks hold 51,200 bytes: far less than the 307,218 of the file.
  auto full = support::run_rds_in_shell(dir, "ulimit -f 100", "d.tga out.tga");
  // Passing the limit raises `SIGXFSZ`, which kills a process by default. Status 3 therefore shows
  // that the program survived it and reported the failed write itself.
  EXPECT_EQ(full.exit_status, 3) << support::describe(full);
  EXPECT_EQ(dir.read("out.tga"), "precious old picture");
  // A directory that cannot hold files: its name is taken by a plain file.
  dir.write("notadir", "x");
  // Unlike a directory without write permission, this path fails for root as well.
  auto nodir = support::run_rds(dir, {"d.tga", "notadir/out.tga"});
  EXPECT_EQ(nodir.exit_status, 3) << support::describe(nodir);
  // Nothing half-written stays behind.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string n = e.path().filename().string();
    // Names the complete contents expected, so a temporary file is caught whatever it is called. A
    // file added to this test must be added here too.
    EXPECT_TRUE(n == "d.tga" || n == "out.tga" || n == "notadir") << "left behind: " << n;
  }
}

}  // namespace
