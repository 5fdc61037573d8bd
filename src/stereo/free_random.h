// Counter-based random numbers for the free generator: every stream is a
// pure function of the seed, the row and a stream number, so a row's dots
// never depend on which rows were rendered before it.
#pragma once

#include <cstdint>

namespace stereo::detail {

inline std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Streams of one row.
enum Stream : std::uint64_t { kDots = 1, kLeftLinks = 2, kThreads = 3, kThreadSlots = 4 };

inline std::uint64_t hash3(std::uint32_t seed, std::uint64_t a, std::uint64_t b) {
  return mix64(mix64(mix64(seed + 0x9E3779B97F4A7C15ull) ^ (a * 0xD1B54A32D192ED03ull)) ^
               (b + 0x632BE59BD9B4E019ull));
}

// splitmix64 from a per-row state.
class RowRandom {
 public:
  RowRandom(std::uint32_t seed, int y, Stream stream)
      : state_(hash3(seed, static_cast<std::uint64_t>(y) + 1, stream)) {}
  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ull;
    return mix64(state_);
  }
  // Below n (n > 0), from the top 32 bits.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32); }

 private:
  std::uint64_t state_;
};

}  // namespace stereo::detail
