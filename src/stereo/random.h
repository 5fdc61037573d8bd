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

// `count` draws below n in a row, handed to `take(i, value)` in order: the
// same as `count` calls of rds_random, but the states of four steps are
// worked out from one, so the multiplications do not wait on each other.
template <typename Take>
inline void rds_random_each(std::uint32_t& state, int n, int count, Take take) {
  constexpr std::uint32_t a1 = 22695477u, a2 = a1 * a1, a3 = a2 * a1, a4 = a3 * a1;
  constexpr std::uint32_t c1 = 1u, c2 = a1 + 1u, c3 = a2 + c2, c4 = a3 + c3;
  const auto below = [n](std::uint32_t s) {
    return static_cast<int>(static_cast<std::int32_t>((s >> 16) & 0x7fffu) * static_cast<std::int32_t>(n) /
                            32768);
  };
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const std::uint32_t s1 = a1 * state + c1, s2 = a2 * state + c2, s3 = a3 * state + c3,
                        s4 = a4 * state + c4;
    take(i, below(s1));
    take(i + 1, below(s2));
    take(i + 2, below(s3));
    take(i + 3, below(s4));
    state = s4;
  }
  for (; i < count; ++i) take(i, rds_random(state, n));
}

// The same on the one generator.
inline int rds_rand() {
  return rds_rand(rds_state);
}
inline int rds_random(int n) {
  return rds_random(rds_state, n);
}

}  // namespace tessaro
