#include "stereo/random.h"

namespace tessaro {

std::uint32_t rds_state = 1;

int rds_rand() {
  rds_state = rds_state * 22695477u + 1u;
  return static_cast<int>((rds_state >> 16) & 0x7fffu);
}

int rds_random(int n) {
  // The product of a 15-bit value and a small bound fits in 32 bits.
  return static_cast<int>(static_cast<std::int32_t>(rds_rand()) * static_cast<std::int32_t>(n) / 32768);
}

}  // namespace tessaro
