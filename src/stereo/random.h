// The stereogram's random numbers: one generator, state 1 at start,
// never reseeded, so a run always produces the same sequence.
#pragma once

#include <cstdint>

namespace tessaro {

extern std::uint32_t rds_state;
int rds_rand();         // 0..32767: bits 16..30 of the new state
int rds_random(int n);  // below n: value * n / 32768 in 32 bits

}  // namespace tessaro
