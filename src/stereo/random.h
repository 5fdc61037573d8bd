// The stereogram's random numbers: one generator, state 1 at start,
// never reseeded, so a run always produces the same sequence.
#pragma once

#include <cstdint>

namespace tessaro {

extern std::uint32_t rds_state;

// The step of a generator with state `state`: 0..32767, bits 16..30 of
// the new state, and a draw below n from it (value * n / 32768 in 32 bits:
// the product of a 15-bit value and a small bound fits). Loops that draw
// many keep the state in a local and write it back.
inline int rds_rand(std::uint32_t& state) {
  state = state * 22695477u + 1u;
  return static_cast<int>((state >> 16) & 0x7fffu);
}
inline int rds_random(std::uint32_t& state, int n) {
  return static_cast<int>(static_cast<std::int32_t>(rds_rand(state)) * static_cast<std::int32_t>(n) / 32768);
}

// The same on the one generator.
inline int rds_rand() {
  return rds_rand(rds_state);
}
inline int rds_random(int n) {
  return rds_random(rds_state, n);
}

}  // namespace tessaro
