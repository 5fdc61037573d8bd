// The command line: two optional switches, /calcend and /rdsperc=nn.
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "app/app.h"
#include "workspace/globals.h"

namespace tessaro {

namespace {

bool same_letters(const char* a, const char* b, int count) {
  for (int i = 0; i < count; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
  return true;
}

bool is_calcend(const char* arg) {
  return same_letters(arg, "/calcend", 9);
}  // the terminator too
bool is_rdsperc(const char* arg) {
  return same_letters(arg, "/rdsperc=", 9);
}

// A decimal number the way the C library reads one: leading blanks, an
// optional sign, digits up to the first non-digit, none giving 0. It is
// computed in 32 bits (wrapping, never overflowing) and cut to 16.
std::int16_t read_number(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' || *text == '\r')
    ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::uint32_t value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10u + static_cast<std::uint32_t>(*text++ - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

}  // namespace

int readcmdline(int argc, char** argv) {
  const int args = argc - 1;
  if (args >= 1 && is_calcend(argv[1])) calcend = 1;
  if (args >= 2 && is_calcend(argv[2])) calcend = 1;
  if (args >= 1 && is_rdsperc(argv[1])) rdsperc = read_number(argv[1] + 9);
  if (args >= 2 && is_rdsperc(argv[2])) rdsperc = read_number(argv[2] + 9);
  // A switch that left its default behind counts as no switch at all.
  if (args > 2 || (args >= 1 && calcend == 0 && rdsperc == 50)) return 1;
  return 0;
}

void printusage() {
  std::printf("Tessaro %s - paint a depth map, get a random-dot stereogram\n", ver);
  std::printf("Run with /CalcEnd option to end program after calculation.\n");
  std::printf("Run with /RDSperc=nn to set percentage of black pixels for B/W-RDS-Generation\n");
}

}  // namespace tessaro
