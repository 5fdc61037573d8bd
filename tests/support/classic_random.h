// The stereogram's random numbers, written out here on their own as the
// tests' oracle (the generator's own are in src/stereo/random.h): a 32-bit
// state, each draw state * 22695477 + 1 giving bits 16..30 of the new
// state, and a number below n the integer part of value * n / 32768.
#pragma once

#include <cstdint>

namespace support {

struct ClassicDraws {
  std::uint32_t state = 1;

  int value() {
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }
  int below(int n) { return value() * n / 32768; }
};

// How many draws lead from one state to another (-1: none within the limit).
inline long draws_between(std::uint32_t from, std::uint32_t to, long limit = 1000000) {
  ClassicDraws d{from};
  for (long n = 0; n <= limit; ++n) {
    if (d.state == to) return n;
    d.value();
  }
  return -1;
}

}  // namespace support
