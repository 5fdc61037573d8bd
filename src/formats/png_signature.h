// The eight bytes every PNG file starts with, for the readers that choose
// a decoder by a file's first bytes and for the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace formats {

inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Whether the `size` bytes at `head` start a PNG file.
inline bool starts_as_png(const void* head, std::size_t size) {
  return size >= sizeof kPngSignature && std::memcmp(head, kPngSignature, sizeof kPngSignature) == 0;
}

}  // namespace formats
