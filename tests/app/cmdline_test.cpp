// The command line: which switches take effect and when the usage text ends
// the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "support/case_name.h"
#include "version.h"
#include "workspace/globals.h"

namespace {

struct CmdCase {
  std::vector<std::string> args;  // without the program name
  int usage;                      // 1: the usage text ends the program
  int calcend;
  int rdsperc;
};

class CmdLine : public ::testing::TestWithParam<CmdCase> {};

TEST_P(CmdLine, SetsSwitchesOrAsksForUsage) {
  const CmdCase& c = GetParam();
  tessaro::calcend = 0;
  tessaro::rdsperc = 50;
  std::vector<std::string> storage = c.args;
  storage.insert(storage.begin(), "tessaro");
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  EXPECT_EQ(tessaro::readcmdline(static_cast<int>(storage.size()), argv.data()), c.usage);
  EXPECT_EQ(tessaro::calcend, c.calcend);
  EXPECT_EQ(tessaro::rdsperc, c.rdsperc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CmdLine,
    ::testing::Values(CmdCase{{}, 0, 0, 50},                  // no arguments
                      CmdCase{{"/CALCEND"}, 0, 1, 50},        // letter case ignored
                      CmdCase{{"/calcend2"}, 1, 0, 50},       // the whole argument must match
                      CmdCase{{"/calc"}, 1, 0, 50},           //
                      CmdCase{{"/RdsPerc=30"}, 0, 0, 30},     //
                      CmdCase{{"/rdsperc="}, 0, 0, 0},        // no digits read as 0
                      CmdCase{{"/rdsperc=50"}, 1, 0, 50},     // the default counts as no switch
                      CmdCase{{"/rdsperc=  -7x"}, 0, 0, -7},  // blanks, sign, digits up to a non-digit
                      CmdCase{{"/rdsperc=+12"}, 0, 0, 12},    //
                      CmdCase{{"/rdsperc=65586"}, 1, 0, 50},  // low 16 bits give 50: no switch
                      CmdCase{{"/rdsperc=99999999999"}, 0, 0, -6145},     // wraps in 32 bits first
                      CmdCase{{"x"}, 1, 0, 50},                           // one argument that is no switch
                      CmdCase{{"x", "/calcend"}, 0, 1, 50},               // tolerated beside a switch
                      CmdCase{{"/rdsperc=30", "/rdsperc=40"}, 0, 0, 40},  // argument 2 wins
                      CmdCase{{"/calcend", "/rdsperc=20"}, 0, 1, 20},     //
                      CmdCase{{"/calcend", "/calcend", "/calcend"}, 1, 1, 50}),  // three arguments
    [](const ::testing::TestParamInfo<CmdCase>& info) {
      std::string args;
      for (const std::string& a : info.param.args) args += a + " ";
      return support::case_name(info.index, args.empty() ? "NoArguments" : args);
    });

TEST(StartName, BuildsTheNameFromTheDirectory) {
  struct {
    const char* directory;
    const char* expected;
  } cases[] = {
      {"", "\\NONAME"},              // the root directory
      {nullptr, "\\NONAME"},         // a failed query: no directory part
      {"PAINT", "\\PAINT\\NONAME"},  //
      {"WORK\\DEPTH", "\\WORK\\DEPTH\\NONAME"},
  };
  for (const auto& c : cases) {
    tessaro::setstartname(c.directory);
    EXPECT_STREQ(tessaro::fname, c.expected) << (c.directory ? c.directory : "(failed)");
  }
}

TEST(StartName, NeverOverflowsTheBuffer) {
  // Backslash, directory, backslash, NONAME and the terminator: 71
  // characters of directory are the most that fit into 80 bytes.
  const std::string fits(71, 'D');
  tessaro::setstartname(fits.c_str());
  EXPECT_EQ(std::string(tessaro::fname), "\\" + fits + "\\NONAME");

  for (std::size_t length : {72u, 200u, 5000u}) {
    const std::string deep(length, 'D');
    tessaro::setstartname(deep.c_str());
    EXPECT_STREQ(tessaro::fname, "NONAME") << length;
    for (int i = 7; i < tessaro::kFnameSize; ++i) ASSERT_EQ(tessaro::fname[i], 0) << i;
  }
}

TEST(ExitText, FirstLineNamesProgramVersionAndCredit) {
  ::testing::internal::CaptureStdout();
  tessaro::exittxt();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string first = std::string("Tessaro V" TESSARO_VERSION " - ") + tessaro::credit_line + " " +
                            "the Tessaro team" + "\n\n";
  ASSERT_GE(out.size(), first.size());
  EXPECT_EQ(out.substr(0, first.size()), first);
  EXPECT_GT(out.size(), first.size()) << "a closing message follows";
  EXPECT_EQ(out.back(), '\n');
}

}  // namespace
