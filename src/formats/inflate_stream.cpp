/*
 * Decodes raw deflate data piece by piece: run() takes whatever input and output room the caller
 * has and stops when either runs short. A state variable remembers where in a block it stopped,
 * and unread bits wait in a 64-bit buffer. Each step either has all its bits or puts back what it
 * took, so a symbol is never half consumed. Output of earlier calls is kept in a circular window,
 * which remember() updates once at the end of each run, and copy() joins it with the current
 * output for matches.
 */
#include "formats/inflate_stream.h"

#include <algorithm>
#include <cstring>

namespace formats {

namespace {

// The symbol picks a base and the extra bits read after it are added: length index 8 has base 11
// and one extra bit, so it covers 11 and 12. The distance tables below work alike, up to 24577 +
// 8191 = 32768.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of its code-length code.
constexpr std::uint8_t kLengthCodeOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};

enum class Kind { kLengthCodes, kOther };

// The code of `n` symbols with these lengths; false for lengths that are
// no code: over-subscribed, or incomplete (but for a single code of one
// bit, or none, where zlib too waits for a symbol to be used).
bool build(InflateStream::Code& c, const std::uint8_t* lengths, int n, Kind kind) {
  c.count.fill(0);
  c.fast.fill(0);
  for (int s = 0; s < n; ++s) ++c.count[lengths[s]];
  c.count[0] = 0;
  int longest = 0;
  for (int len = 1; len <= 15; ++len)
    if (c.count[len] != 0) longest = len;
  if (longest == 0) return true;
  // Counts the codes still free at each length. For lengths 2, 1, 3, 3 it goes 1, 1, 0: complete.
  // Below zero there are more codes than the bits can tell apart.
  int left = 1;
  for (int len = 1; len <= 15; ++len) {
    left = (left << 1) - c.count[len];
    if (left < 0) return false;
  }
  if (left > 0 && (kind == Kind::kLengthCodes || longest != 1)) return false;
  // Lengths 2, 1, 3, 3 get first codes 0, 2 and 6 for one, two and three bits, so symbol 1 is 0,
  // symbol 0 is 10, and symbols 2 and 3 are 110 and 111. Offsets lay the symbols out by length,
  // then by value, which decode() relies on.
  std::array<std::uint16_t, 16> offset{}, next{};
  for (int len = 1, code = 0; len <= 15; ++len) {
    offset[len] = static_cast<std::uint16_t>(offset[len - 1] + c.count[len - 1]);
    code = (code + c.count[len - 1]) << 1;
    next[len] = static_cast<std::uint16_t>(code);
  }
  for (int s = 0; s < n; ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    c.symbol[offset[len]++] = static_cast<std::uint16_t>(s);
    const unsigned code = next[len]++;
    if (len > InflateStream::kFastBits) continue;
    // Codes arrive top bit first but the buffer is read from its lowest bit, so the table is
    // indexed by the reversed code. 110 becomes 011, and slots 3, 11, 19 and so on all get it,
    // whatever bits follow.
    unsigned reversed = 0;
    for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
    for (unsigned j = reversed; j < c.fast.size(); j += 1u << len)
      c.fast[j] = static_cast<std::uint16_t>(s << 4 | len);
  }
  return true;
}

}  // namespace

// Takes whole bytes while one more fits, so it leaves at least 57 bits unless the input runs out.
// The longest match needs 15 + 5 + 15 + 13 = 48, so one refill covers it.
void InflateStream::refill(const std::uint8_t*& in, std::size_t& in_left) {
  while (bit_count_ <= 56 && in_left > 0) {
    bits_ |= std::uint64_t{*in++} << bit_count_;
    bit_count_ += 8;
    --in_left;
  }
}

std::uint32_t InflateStream::take(int n) {
  const auto v = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
  bits_ >>= n;
  bit_count_ -= n;
  return v;
}

// Returns the symbol, -1 when the bits at hand end before the code does, or -2 when no code
// matches. Bits are consumed only with a symbol.
int InflateStream::decode(const Code& c) {
  // Bits beyond bit_count_ read as zeros here, so an entry counts only if its length is covered by
  // real bits. An entry is never 0 when filled, as its length is at least 1.
  const std::uint16_t e = c.fast[bits_ & ((1u << kFastBits) - 1)];
  if (e != 0) {
    const int len = e & 15;
    if (len > bit_count_) return -1;
    take(len);
    return e >> 4;
  }
  // Longer codes, a bit at a time (codes are sent from their top bit).
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= 15; ++len) {
    if (len > bit_count_) return -1;
    code |= static_cast<int>((bits_ >> (len - 1)) & 1);
    const int count = c.count[len];
    if (code - first < count) {
      take(len);
      return c.symbol[index + code - first];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -2;
}

InflateStream::Status InflateStream::fail(const char* why) {
  state_ = State::kBad;
  error_ = why;
  return Status::kBad;
}

bool InflateStream::start_tables() {
  if (lengths_[256] == 0) {
    error_ = "invalid code -- missing end-of-block";
    return false;
  }
  if (!build(lit_, lengths_.data(), lit_count_, Kind::kOther)) {
    error_ = "invalid literal/lengths set";
    return false;
  }
  if (!build(dist_, lengths_.data() + lit_count_, dist_count_, Kind::kOther)) {
    error_ = "invalid distances set";
    return false;
  }
  return true;
}

// Only the last kWindow bytes are kept, in up to two copies where they wrap round the end. The
// mask wants kWindow to be a power of two.
void InflateStream::remember(const std::uint8_t* from, std::size_t n) {
  total_out_ += n;
  if (n > kWindow) {
    from += n - kWindow;
    n = kWindow;
  }
  const std::size_t first = std::min(n, kWindow - window_at_);
  std::memcpy(window_.data() + window_at_, from, first);
  std::memcpy(window_.data(), from + first, n - first);
  window_at_ = (window_at_ + n) & (kWindow - 1);
}

void InflateStream::copy(std::uint8_t*& out, std::size_t& out_left, const std::uint8_t* out_start) {
  while (match_left_ > 0 && out_left > 0) {
    const auto produced = static_cast<std::size_t>(out - out_start);
    std::size_t n = std::min<std::size_t>(match_left_, out_left);
    // The match starts within this call's output. The copy goes byte by byte so that a distance of
    // 1 repeats the last byte; a block copy would read bytes not written yet.
    if (match_distance_ <= produced) {
      const std::uint8_t* from = out - match_distance_;
      for (std::size_t i = 0; i < n; ++i) out[i] = from[i];  // overlapping on purpose
    } else {
      // From the history, up to where the match reaches this call's output.
      const std::size_t back = match_distance_ - produced;
      // window_at_ still stands where this call began. With a distance of 10 and 4 bytes produced,
      // the match starts 6 bytes back in the window, and at most 6 come from there; the loop then
      // goes on from the output.
      const std::size_t from = (window_at_ - back) & (kWindow - 1);
      n = std::min({n, back, kWindow - from});
      std::memcpy(out, window_.data() + from, n);
    }
    out += n;
    out_left -= n;
    match_left_ -= static_cast<std::uint32_t>(n);
  }
}

InflateStream::Status InflateStream::run(const std::uint8_t*& in, std::size_t& in_left, std::uint8_t*& out,
                                         std::size_t& out_left) {
  const std::uint8_t* const out_start = out;
  const auto done = [&](Status s) {
    // Every return goes through here, as output not remembered would be missing from later
    // matches.
    remember(out_start, static_cast<std::size_t>(out - out_start));
    return s;
  };
  for (;;) {
    if (state_ != State::kStored) refill(in, in_left);  // stored bytes are copied straight
    switch (state_) {
      case State::kHeader: {
        if (!need(3)) return done(Status::kMore);
        final_ = take(1) != 0;
        const std::uint32_t type = take(2);
        if (type == 0) {
          // Whole bytes were loaded, so the remainder is the unread rest of the current byte: 61
          // bits left means 5 of padding.
          take(bit_count_ % 8);
          state_ = State::kStoredLength;
        } else if (type == 1) {
          std::array<std::uint8_t, 320> fixed{};
          std::fill(fixed.begin(), fixed.begin() + 144, 8);
          std::fill(fixed.begin() + 144, fixed.begin() + 256, 9);
          std::fill(fixed.begin() + 256, fixed.begin() + 280, 7);
          std::fill(fixed.begin() + 280, fixed.begin() + 288, 8);
          std::fill(fixed.begin() + 288, fixed.begin() + 320, 5);
          build(lit_, fixed.data(), 288, Kind::kOther);
          build(dist_, fixed.data() + 288, 32, Kind::kOther);
          state_ = State::kCodes;
        } else if (type == 2) {
          state_ = State::kCounts;
        } else {
          return done(fail("invalid block type"));
        }
        break;
      }
      case State::kStoredLength: {
        if (!need(32)) return done(Status::kMore);
        const std::uint32_t length = take(16), complement = take(16);
        if ((length ^ 0xffffu) != complement) return done(fail("invalid stored block lengths"));
        stored_left_ = length;
        state_ = State::kStored;
        break;
      }
      case State::kStored: {
        // Bytes already drawn into the bit buffer come before those still in the input.
        while (stored_left_ > 0 && out_left > 0 && bit_count_ >= 8) {
          *out++ = static_cast<std::uint8_t>(take(8));
          --out_left;
          --stored_left_;
        }
        const std::size_t n = std::min<std::size_t>({stored_left_, out_left, in_left});
        if (bit_count_ == 0 && n > 0) {
          std::memcpy(out, in, n);
          out += n, out_left -= n, in += n, in_left -= n;
          stored_left_ -= static_cast<std::uint32_t>(n);
        }
        if (stored_left_ == 0) {
          state_ = final_ ? State::kDone : State::kHeader;
          break;
        }
        if (out_left == 0 || in_left == 0) return done(Status::kMore);
        break;
      }
      case State::kCounts: {
        if (!need(14)) return done(Status::kMore);
        lit_count_ = static_cast<int>(take(5)) + 257;
        dist_count_ = static_cast<int>(take(5)) + 1;
        length_code_count_ = static_cast<int>(take(4)) + 4;
        if (lit_count_ > 286 || dist_count_ > 30) return done(fail("too many length or distance symbols"));
        lengths_.fill(0);
        have_ = 0;
        state_ = State::kLengthCodes;
        break;
      }
      case State::kLengthCodes: {
        // At most 19 * 3 = 57 bits, which one refill provides; have_ keeps the place if the input
        // ends.
        while (have_ < length_code_count_ && need(3))
          lengths_[kLengthCodeOrder[have_++]] = static_cast<std::uint8_t>(take(3));
        if (have_ < length_code_count_) return done(Status::kMore);
        if (!build(length_code_, lengths_.data(), 19, Kind::kLengthCodes))
          return done(fail("invalid code lengths set"));
        lengths_.fill(0);
        have_ = 0;
        state_ = State::kLengths;
        break;
      }
      case State::kLengths: {
        const int total = lit_count_ + dist_count_;
        while (have_ < total) {
          refill(in, in_left);
          const std::uint64_t saved = bits_;
          const int saved_count = bit_count_;
          const int sym = decode(length_code_);
          if (sym == -1) return done(Status::kMore);
          if (sym == -2) return done(fail("invalid code lengths set"));
          if (sym < 16) {
            lengths_[have_++] = static_cast<std::uint8_t>(sym);
            continue;
          }
          const int extra = sym == 16 ? 2 : sym == 17 ? 3 : 7;
          // Puts the code back with its missing extra bits, so that the next call decodes it
          // afresh.
          if (!need(extra)) {
            bits_ = saved, bit_count_ = saved_count;
            return done(Status::kMore);
          }
          if (sym == 16 && have_ == 0) return done(fail("invalid bit length repeat"));
          // Symbol 18 with extra bits 5 stands for 5 + 11 = 16 zeros. A run may cross from the
          // literal lengths into the distance lengths, but not past their total.
          const int repeat = static_cast<int>(take(extra)) + (sym == 16 ? 3 : sym == 17 ? 3 : 11);
          if (have_ + repeat > total) return done(fail("invalid bit length repeat"));
          const std::uint8_t value = sym == 16 ? lengths_[have_ - 1] : 0;
          for (int k = 0; k < repeat; ++k) lengths_[have_++] = value;
        }
        // The distance lengths follow the literal ones at lit_count_.
        if (!start_tables()) return done(fail(error_));
        state_ = State::kCodes;
        break;
      }
      case State::kCodes: {
        for (;;) {
          refill(in, in_left);
          const std::uint64_t saved = bits_;
          const int saved_count = bit_count_;
          const auto restore = [&] { bits_ = saved, bit_count_ = saved_count; };
          int sym = decode(lit_);
          if (sym == -1) return done(Status::kMore);
          if (sym == -2) return done(fail("invalid literal/length code"));
          // Without room the block's end is still taken, as zlib does.
          if (sym != 256 && out_left == 0) {
            restore();
            return done(Status::kMore);
          }
          if (sym < 256) {
            *out++ = static_cast<std::uint8_t>(sym);
            --out_left;
            continue;
          }
          if (sym == 256) {
            state_ = final_ ? State::kDone : State::kHeader;
            break;
          }
          sym -= 257;
          if (sym >= 29) return done(fail("invalid literal/length code"));
          if (!need(kLengthExtra[sym])) {
            restore();
            return done(Status::kMore);
          }
          const std::uint32_t length = kLengthBase[sym] + take(kLengthExtra[sym]);
          const int d = decode(dist_);
          if (d == -1) {
            restore();
            return done(Status::kMore);
          }
          if (d < 0 || d >= 30) return done(fail("invalid distance code"));
          if (!need(kDistanceExtra[d])) {
            restore();
            return done(Status::kMore);
          }
          const std::uint32_t distance = kDistanceBase[d] + take(kDistanceExtra[d]);
          // total_out_ lacks this call's output until remember() runs, so both are added.
          if (distance > total_out_ + static_cast<std::uint64_t>(out - out_start))
            return done(fail("invalid distance too far back"));
          match_left_ = length;
          match_distance_ = distance;
          copy(out, out_left, out_start);
          // The rest of the match waits in match_left_ for more room, and kCopy finishes it before
          // another symbol is read.
          if (match_left_ > 0) {
            state_ = State::kCopy;
            return done(Status::kMore);
          }
        }
        break;
      }
      case State::kCopy:
        copy(out, out_left, out_start);
        if (match_left_ > 0) return done(Status::kMore);
        state_ = State::kCodes;
        break;
      case State::kDone:
        return done(Status::kEnd);
      case State::kBad:
        return done(Status::kBad);
    }
  }
}

}  // namespace formats
