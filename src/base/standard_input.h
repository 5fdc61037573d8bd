// Standard input read whole, for a picture piped in (`-` as the input):
// the readers seek, so the bytes are held in memory and read from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/result.h"

namespace base {

// More than this is not read: a picture this large belongs in a file.
inline constexpr std::size_t kMaxStandardInputBytes = std::size_t{1} << 30;  // 1 GiB

// The bytes, with a stream over them for the readers.
struct HeldInput {
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream{nullptr, std::fclose};
};

// Reads standard input to its end, at most `limit` bytes; an empty input
// or a longer one is refused.
Result<std::unique_ptr<HeldInput>> read_standard_input(std::size_t limit = kMaxStandardInputBytes);

}  // namespace base
