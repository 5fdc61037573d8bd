// Raw deflate data (RFC 1951) decoded in pieces, as its input arrives and
// as room for its output is given, for builds without a deflate library
// (the page's maker). Memory is fixed: a 32 KiB history and the code
// tables, whatever the stream claims; output never exceeds the room given.
// It accepts and refuses what zlib's inflate accepts and refuses, and
// says why in zlib's words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace formats {

class InflateStream {
 public:
  enum class Status {
    kMore,  // went as far as the input and the room allow
    kEnd,   // the final block has ended
    kBad,   // not deflate data: error() says why
  };

  // Decodes from in[0..in_left) into out[0..out_left), moving both on.
  // Called again with more input or room, it goes on where it stopped.
  Status run(const std::uint8_t*& in, std::size_t& in_left, std::uint8_t*& out, std::size_t& out_left);

  const char* error() const { return error_; }
  bool ended() const { return state_ == State::kDone; }
  std::uint64_t total_out() const { return total_out_; }

  // Input taken but not decoded: the low held_bit_count() bits of
  // held_bits(), the rest of a byte first and then whole bytes. After the
  // end, these whole bytes are what followed the stream.
  std::uint64_t held_bits() const { return bits_; }
  int held_bit_count() const { return bit_count_; }
  void drop_held() { bits_ = 0, bit_count_ = 0; }

  // A canonical Huffman code: a table of the codes up to kFastBits long,
  // and the counts and symbols for the longer ones.
  static constexpr int kFastBits = 10;
  struct Code {
    std::array<std::uint16_t, 1 << kFastBits> fast{};  // symbol << 4 | length; 0: longer or none
    std::array<std::uint16_t, 16> count{};
    std::array<std::uint16_t, 320> symbol{};
  };

 private:
  enum class State {
    kHeader,
    kStoredLength,
    kStored,
    kCounts,
    kLengthCodes,
    kLengths,
    kCodes,
    kCopy,
    kDone,
    kBad
  };

  void refill(const std::uint8_t*& in, std::size_t& in_left);
  bool need(int n) const { return bit_count_ >= n; }
  std::uint32_t take(int n);
  // The next symbol of `code`: -1 when the bits held are too few (none
  // taken), -2 for a code the table does not have.
  int decode(const Code& code);
  Status fail(const char* why);
  bool start_tables();
  void remember(const std::uint8_t* from, std::size_t n);
  // Copies the pending match into out as far as the room allows.
  void copy(std::uint8_t*& out, std::size_t& out_left, const std::uint8_t* out_start);

  State state_ = State::kHeader;
  bool final_ = false;
  std::uint64_t bits_ = 0;
  int bit_count_ = 0;
  std::uint64_t total_out_ = 0;
  const char* error_ = "";

  std::uint32_t stored_left_ = 0;
  int lit_count_ = 0, dist_count_ = 0, length_code_count_ = 0, have_ = 0;
  std::array<std::uint8_t, 320> lengths_{};
  Code length_code_, lit_, dist_;

  std::uint32_t match_left_ = 0, match_distance_ = 0;

  static constexpr std::size_t kWindow = std::size_t{1} << 15;
  std::array<std::uint8_t, kWindow> window_{};
  std::size_t window_at_ = 0;  // where the next byte goes (total_out_ mod kWindow)
};

}  // namespace formats
