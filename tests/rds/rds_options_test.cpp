// The command line of tessaro-rds read on its own: every value is checked
// against one set of limits with a message that names the option, and an
// option the run makes no use of is refused instead of ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rds/options.h"

namespace {

// Runs made-up command lines through the option parser and checks the result or the error text.
// Most cases are rows of one table: a row's arguments go through parse, which hands them to
// rds::parse_options, and the row then expects either success or a message that starts with a
// given option. Two further tests call parse directly, for where reading stops and for the limits,
// which are compared with the usage text and then tried at their ends.
struct Line {
  const char* name;
  std::vector<const char*> args;
  const char* blamed;  // the option the message must name; null: accepted
};

// Puts a program name in front, since the parser takes an argc and argv as main does: two
// arguments give a count of 3. No null pointer follows the last entry, so only the count marks the
// end. The caller owns opt, and a second call with the same object starts from what the first left
// in it.
base::Result<rds::Action> parse(const std::vector<const char*>& args, rds::Options& opt) {
  std::vector<const char*> argv = {"tessaro-rds"};
  argv.insert(argv.end(), args.begin(), args.end());
  return rds::parse_options(static_cast<int>(argv.size()), argv.data(), opt);
}

class RdsOptionLine : public testing::TestWithParam<Line> {};

TEST_P(RdsOptionLine, IsAcceptedOrRefusedNamingTheOption) {
  rds::Options opt;
  const auto r = parse(GetParam().args, opt);
  // Accepted rows must end here: there is no error to read, and a null blamed must not reach rfind
  // below.
  if (GetParam().blamed == nullptr) {
    EXPECT_TRUE(r) << r.error().message();
    return;
  }
  ASSERT_FALSE(r);
  const std::string& message = r.error().message();
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // message begins with the option. A longer option with the same beginning would pass too.
  EXPECT_EQ(message.rfind(GetParam().blamed, 0), 0u) << message;
  EXPECT_EQ(message.find("in.tga"), std::string::npos) << "blames the input: " << message;
}

// The last argument turns each row's name into the test's name, so names must be unique and hold
// only letters, digits and underscores. The pattern scale rows straddle its range of 0.001 to
// 10000: 0 and 20000 are refused, 5000 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RdsOptionLine,
    testing::Values(
        // Options that mean nothing to the run asked for.
        Line{"BackgroundWithFreeSize",
             {"--background=3", "--size=100x100", "in.tga", "o.tga"},
             "--background"},
        Line{"BackgroundAfterPattern",
             {"--pattern=colour", "--background=3", "in.tga", "o.tga"},
             "--background"},
        Line{"SizeWithReveal", {"--reveal", "--size=100x100", "in.tga", "o.png"}, "--size"},
        Line{"PatternWithReveal", {"--reveal", "--pattern=colour", "in.tga", "o.png"}, "--pattern"},
        Line{"KindWithReveal", {"--kind=4", "--reveal", "in.tga", "o.png"}, "--kind"},
        Line{"SeedWithReveal", {"--reveal=anaglyph", "--seed=3", "in.tga", "o.png"}, "--seed"},
        Line{"OutputDirectoryWithReveal", {"--reveal", "in.tga", "-o", "out"}, "-o"},
        // Limits, the same wherever they are checked.
        Line{"PatternScaleTooLarge", {"--pattern-scale=20000", "in.tga", "o.tga"}, "--pattern-scale"},
        Line{"PatternScaleZero", {"--pattern-scale=0", "in.tga", "o.tga"}, "--pattern-scale"},
        Line{"DepthOne", {"--depth=1", "in.tga", "o.tga"}, "--depth"},
        Line{"NearBeyondFar", {"--separation=100,120", "in.tga", "o.tga"}, "--separation"},
        Line{"OneLevel", {"--levels=1", "in.tga", "o.tga"}, "--levels"},
        Line{"BlackPercentBeyond16Bits", {"--black-percent=40000", "in.tga", "o.tga"}, "--black-percent"},
        Line{"SizeTooWide", {"--size=32769x10", "in.tga", "o.tga"}, "--size"},
        Line{"EmptyDirectory", {"in.tga", "-o", ""}, "option -o"},
        // What is accepted: the pattern scale's whole range, reveal hints.
        Line{"PatternScaleLarge", {"--pattern-scale=5000", "in.tga", "o.tga"}, nullptr},
        Line{"RevealHints",
             {"--reveal", "--dpi=300", "--eye-sep=2.5", "--cross-eyed", "in.tga", "o.png"},
             nullptr},
        Line{"RevealSeparation",
             {"--reveal", "--separation", "120,96", "--jobs=2", "in.tga", "o.png"},
             nullptr},
        Line{"ClassicBackground", {"--background=0", "--kind=16", "in.tga", "-o", "out"}, nullptr},
        Line{"NegativeBlackShareFreeSize",
             {"--size=64x64", "--black-percent=-7", "in.tga", "o.tga"},
             nullptr}),
    [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

TEST(RdsOptions, HelpAndVersionStopReadingWhereTheyStand) {
  rds::Options opt;
  auto help = parse({"--kind=4", "--help", "--no-such-option"}, opt);
  ASSERT_TRUE(help) << help.error().message();
  EXPECT_EQ(*help, rds::Action::kHelp);
  auto version = parse({"--version", "a", "b", "c"}, opt);
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, rds::Action::kVersion);
  // With the order turned round, the unknown option is met before --help and the line is refused.
  EXPECT_FALSE(parse({"--no-such-option", "--help"}, opt));
}

TEST(RdsOptions, HelpGivesEveryLimitTheParserUses) {
  const std::string help = rds::usage();
  // The text is matched exactly, column spacing included, so a changed limit or realigned help
  // needs a change here.
  for (const char* line : {"--black-percent=N      share of black dots in bw, -32768..32767",
                           "--background=L         level 0..15",
                           "--seed=N               start state of the random "
                           "dots, 0..4294967295",
                           "--pattern-scale=X      scale of the pattern picture, 0.001..10000",
                           "--jobs=N               threads, 1..1024",
                           "--levels=N             quantise depth to N "
                           "planes, 2..65536"})
    EXPECT_NE(help.find(line), std::string::npos) << line;
  rds::Options opt;
  // Each value sits on an end of its range, so an off-by-one check would refuse the line;
  // 4294967295 also needs all 32 bits unsigned.
  EXPECT_TRUE(parse({"--black-percent=-32768", "--seed=4294967295", "--levels=65536", "--pattern-scale=10000",
                     "--jobs=1024", "a", "b"},
                    opt));
}

}  // namespace
