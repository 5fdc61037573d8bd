#include "formats/deflate_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <queue>
#include <utility>

namespace formats {

namespace {

constexpr std::size_t kWindow = 32768;
constexpr int kMinMatch = 4;  // what the hash looks at
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr std::size_t kMaxStored = 65535;
// Candidates tried a position: a few, for pictures of few byte values
// (black and white dots), whose latest four bytes alike are seldom the
// start of the long repeat one separation back.
constexpr int kChain = 8;
constexpr int kLongEnough = 64;  // a match this long ends the search

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

std::uint32_t reversed(std::uint32_t code, int bits) {
  std::uint32_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((code >> i) & 1u) << (bits - 1 - i);
  return r;
}

// The fixed codes of the literal/length alphabet, bit-reversed for a
// stream written from the least significant bit.
struct FixedCodes {
  std::array<std::uint16_t, 288> code{};
  std::array<std::uint8_t, 288> bits{};
  FixedCodes() {
    for (std::uint32_t s = 0; s < 288; ++s) {
      const auto [first, base, n] = s < 144   ? std::array<std::uint32_t, 3>{0, 0x30, 8}
                                    : s < 256 ? std::array<std::uint32_t, 3>{144, 0x190, 9}
                                    : s < 280 ? std::array<std::uint32_t, 3>{256, 0, 7}
                                              : std::array<std::uint32_t, 3>{280, 0xc0, 8};
      code[s] = static_cast<std::uint16_t>(reversed(base + s - first, static_cast<int>(n)));
      bits[s] = static_cast<std::uint8_t>(n);
    }
  }
};

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void put(std::uint32_t value, int n) {
    acc_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += n;
    while (count_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
  void align() {
    if (count_ > 0) put(0, 8 - count_);
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t acc_ = 0;
  int count_ = 0;
};

std::uint32_t hash4(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kHashBits);
}

// How far the bytes at a and b agree, up to `most`.
int agreement(const std::uint8_t* a, const std::uint8_t* b, int most) {
  int n = 0;
  while (n + 8 <= most) {
    std::uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + __builtin_ctzll(x ^ y) / 8;
    n += 8;
  }
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// What LZ77 made of a piece: literals (dist 0) and matches.
struct Token {
  std::uint16_t value;  // the byte, or the match's length
  std::uint16_t dist;   // 0 for a literal
};

int length_code(int length) {
  return static_cast<int>(std::upper_bound(kLengthBase.begin(), kLengthBase.end(), length) -
                          kLengthBase.begin()) -
         1;
}

int dist_code(int dist) {
  return static_cast<int>(std::upper_bound(kDistBase.begin(), kDistBase.end(), dist) - kDistBase.begin()) - 1;
}

std::vector<Token> matches(const std::uint8_t* in, std::size_t n) {
  std::vector<Token> tokens;
  tokens.reserve(n / 4 + 16);
  // The latest position of each hash, and before each position the
  // previous one of its hash (positions a window apart share a slot).
  auto head = std::make_unique<std::int32_t[]>(std::size_t{1} << kHashBits);
  std::fill(head.get(), head.get() + (std::size_t{1} << kHashBits), -1);
  auto prev = std::make_unique<std::int32_t[]>(kWindow);
  const auto insert = [&](std::size_t i) {
    const std::uint32_t h = hash4(in + i);
    prev[i & (kWindow - 1)] = head[h];
    head[h] = static_cast<std::int32_t>(i);
  };
  std::size_t i = 0;
  while (i < n) {
    int length = 0;
    std::size_t distance = 0;
    if (i + kMinMatch <= n) {
      const int most = static_cast<int>(std::min<std::size_t>(kMaxMatch, n - i));
      std::int32_t candidate = head[hash4(in + i)];
      for (int tries = 0;
           tries < kChain && candidate >= 0 && i - static_cast<std::size_t>(candidate) <= kWindow; ++tries) {
        const int agreed = agreement(in + candidate, in + i, most);
        if (agreed > length) {
          length = agreed;
          distance = i - static_cast<std::size_t>(candidate);
          if (agreed >= std::min(most, kLongEnough)) break;
        }
        candidate = prev[static_cast<std::size_t>(candidate) & (kWindow - 1)];
      }
      insert(i);
    }
    if (length < 3) {
      tokens.push_back({in[i], 0});
      ++i;
      continue;
    }
    tokens.push_back({static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)});
    // The positions inside the match go into the table too: the next
    // match is most often found one separation back from one of them.
    const std::size_t end = i + static_cast<std::size_t>(length);
    for (++i; i < end && i + kMinMatch <= n; ++i) insert(i);
    i = end;
  }
  return tokens;
}

// Huffman code lengths of at most `limit` bits for the counts; a symbol
// that never comes gets none. Past the limit the counts are halved
// until the tree fits (as good as exact for these alphabets). At least
// two symbols get a code, so that every code is complete.
std::vector<std::uint8_t> code_lengths(std::vector<std::uint32_t> freq, int limit) {
  const std::size_t n = freq.size();
  std::vector<std::uint8_t> len(n, 0);
  int used = 0;
  for (std::size_t i = 0; i < n; ++i) used += freq[i] > 0;
  if (used < 2) {
    for (std::size_t i = 0; i < n && used < 2; ++i)
      if (freq[i] == 0) freq[i] = 1, ++used;
  }
  for (;;) {
    // Nodes 0..n-1 are the symbols; the merged ones follow.
    std::vector<std::uint64_t> weight(freq.begin(), freq.end());
    std::vector<int> parent(n, -1);
    using Item = std::pair<std::uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (std::size_t i = 0; i < n; ++i)
      if (freq[i] > 0) queue.push({freq[i], static_cast<int>(i)});
    while (queue.size() > 1) {
      const Item a = queue.top();
      queue.pop();
      const Item b = queue.top();
      queue.pop();
      const int node = static_cast<int>(weight.size());
      weight.push_back(a.first + b.first);
      parent.push_back(-1);
      parent[static_cast<std::size_t>(a.second)] = node;
      parent[static_cast<std::size_t>(b.second)] = node;
      queue.push({a.first + b.first, node});
    }
    // Depths from the root down (a parent comes after its children).
    std::vector<int> depth(weight.size(), 0);
    for (std::size_t k = weight.size(); k-- > 0;)
      if (parent[k] >= 0) depth[k] = depth[static_cast<std::size_t>(parent[k])] + 1;
    int deepest = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (freq[i] > 0) deepest = std::max(deepest, depth[i]);
    if (deepest <= limit) {
      for (std::size_t i = 0; i < n; ++i) len[i] = static_cast<std::uint8_t>(freq[i] > 0 ? depth[i] : 0);
      return len;
    }
    for (auto& f : freq)
      if (f > 0) f = (f + 1) / 2;
  }
}

// The canonical codes of the lengths, bit-reversed for writing.
std::vector<std::uint16_t> canonical_codes(const std::vector<std::uint8_t>& len) {
  std::array<int, 16> count{};
  for (const auto l : len) ++count[l];
  count[0] = 0;
  std::array<std::uint32_t, 16> next{};
  std::uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + static_cast<std::uint32_t>(count[static_cast<std::size_t>(bits - 1)])) << 1;
    next[static_cast<std::size_t>(bits)] = code;
  }
  std::vector<std::uint16_t> codes(len.size(), 0);
  for (std::size_t i = 0; i < len.size(); ++i)
    if (len[i] > 0) codes[i] = static_cast<std::uint16_t>(reversed(next[len[i]]++, len[i]));
  return codes;
}

constexpr std::array<int, 19> kLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                              11, 4,  12, 3, 13, 2, 14, 1, 15};

// The code lengths of a dynamic block's two alphabets, run-length coded
// as the block's header wants them: (symbol, extra value) pairs.
std::vector<std::pair<int, int>> length_runs(const std::vector<std::uint8_t>& lengths) {
  std::vector<std::pair<int, int>> runs;
  for (std::size_t i = 0; i < lengths.size();) {
    const int v = lengths[i];
    std::size_t r = 1;
    while (i + r < lengths.size() && lengths[i + r] == v) ++r;
    i += r;
    if (v == 0) {
      while (r >= 11) {
        const std::size_t k = std::min<std::size_t>(r, 138);
        runs.push_back({18, static_cast<int>(k - 11)});
        r -= k;
      }
      if (r >= 3) {
        runs.push_back({17, static_cast<int>(r - 3)});
        r = 0;
      }
    } else {
      runs.push_back({v, 0});
      --r;
      while (r >= 3) {
        const std::size_t k = std::min<std::size_t>(r, 6);
        runs.push_back({16, static_cast<int>(k - 3)});
        r -= k;
      }
    }
    for (; r > 0; --r) runs.push_back({v, 0});
  }
  return runs;
}

constexpr std::array<int, 19> kRunExtra = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// The piece as one block of Huffman codes (dynamic, or the fixed ones
// when they come out shorter); false, writing nothing, when stored
// blocks would be shorter.
bool coded_block(const std::uint8_t* in, std::size_t n, bool final, BitWriter& bits) {
  static const FixedCodes fixed;
  const std::vector<Token> tokens = matches(in, n);
  std::vector<std::uint32_t> lit_freq(286, 0), dist_freq(30, 0);
  std::uint64_t extra = 0;  // the bits after the codes, the same either way
  for (const Token& t : tokens) {
    if (t.dist == 0) {
      ++lit_freq[t.value];
      continue;
    }
    const int lc = length_code(t.value), dc = dist_code(t.dist);
    ++lit_freq[257 + static_cast<std::size_t>(lc)];
    ++dist_freq[static_cast<std::size_t>(dc)];
    extra += static_cast<std::uint64_t>(kLengthExtra[static_cast<std::size_t>(lc)] +
                                        kDistExtra[static_cast<std::size_t>(dc)]);
  }
  lit_freq[256] = 1;
  const auto lit_len = code_lengths(lit_freq, 15), dist_len = code_lengths(dist_freq, 15);
  std::size_t hlit = 286, hdist = 30;
  while (hlit > 257 && lit_len[hlit - 1] == 0) --hlit;
  while (hdist > 1 && dist_len[hdist - 1] == 0) --hdist;
  std::vector<std::uint8_t> both(lit_len.begin(), lit_len.begin() + static_cast<std::ptrdiff_t>(hlit));
  both.insert(both.end(), dist_len.begin(), dist_len.begin() + static_cast<std::ptrdiff_t>(hdist));
  const auto runs = length_runs(both);
  std::vector<std::uint32_t> run_freq(19, 0);
  for (const auto& r : runs) ++run_freq[static_cast<std::size_t>(r.first)];
  const auto run_len = code_lengths(run_freq, 7);
  std::size_t hclen = 19;
  while (hclen > 4 && run_len[static_cast<std::size_t>(kLengthOrder[hclen - 1])] == 0) --hclen;

  std::uint64_t dynamic = 3 + 5 + 5 + 4 + 3 * hclen + extra, fixed_bits = 3 + extra;
  for (const auto& r : runs)
    dynamic += run_len[static_cast<std::size_t>(r.first)] +
               static_cast<std::uint64_t>(kRunExtra[static_cast<std::size_t>(r.first)]);
  for (std::size_t s = 0; s < 286; ++s) {
    dynamic += static_cast<std::uint64_t>(lit_freq[s]) * lit_len[s];
    fixed_bits += static_cast<std::uint64_t>(lit_freq[s]) * fixed.bits[s];
  }
  for (std::size_t d = 0; d < 30; ++d) {
    dynamic += static_cast<std::uint64_t>(dist_freq[d]) * dist_len[d];
    fixed_bits += static_cast<std::uint64_t>(dist_freq[d]) * 5;
  }
  const std::uint64_t stored = 8 * (n + 5 * (n / kMaxStored + 1));
  if (stored < std::min(dynamic, fixed_bits)) return false;

  bits.put(final ? 1 : 0, 1);
  std::vector<std::uint16_t> lit_code, dist_code_bits;
  std::vector<std::uint8_t> lit_bits, dist_bits;
  if (fixed_bits <= dynamic) {
    bits.put(1, 2);
    lit_code.assign(fixed.code.begin(), fixed.code.end());
    lit_bits.assign(fixed.bits.begin(), fixed.bits.end());
    dist_bits.assign(30, 5);
    for (std::uint32_t d = 0; d < 30; ++d)
      dist_code_bits.push_back(static_cast<std::uint16_t>(reversed(d, 5)));
  } else {
    bits.put(2, 2);
    bits.put(static_cast<std::uint32_t>(hlit - 257), 5);
    bits.put(static_cast<std::uint32_t>(hdist - 1), 5);
    bits.put(static_cast<std::uint32_t>(hclen - 4), 4);
    for (std::size_t k = 0; k < hclen; ++k) bits.put(run_len[static_cast<std::size_t>(kLengthOrder[k])], 3);
    const auto run_code = canonical_codes(run_len);
    for (const auto& r : runs) {
      bits.put(run_code[static_cast<std::size_t>(r.first)], run_len[static_cast<std::size_t>(r.first)]);
      if (kRunExtra[static_cast<std::size_t>(r.first)] > 0)
        bits.put(static_cast<std::uint32_t>(r.second), kRunExtra[static_cast<std::size_t>(r.first)]);
    }
    lit_code = canonical_codes(lit_len);
    lit_bits = lit_len;
    dist_code_bits = canonical_codes(dist_len);
    dist_bits = dist_len;
  }
  for (const Token& t : tokens) {
    if (t.dist == 0) {
      bits.put(lit_code[t.value], lit_bits[t.value]);
      continue;
    }
    const int lc = length_code(t.value), dc = dist_code(t.dist);
    const auto ls = 257 + static_cast<std::size_t>(lc), ds = static_cast<std::size_t>(dc);
    bits.put(lit_code[ls], lit_bits[ls]);
    bits.put(static_cast<std::uint32_t>(t.value - kLengthBase[static_cast<std::size_t>(lc)]),
             kLengthExtra[static_cast<std::size_t>(lc)]);
    bits.put(dist_code_bits[ds], dist_bits[ds]);
    bits.put(static_cast<std::uint32_t>(t.dist - kDistBase[ds]), kDistExtra[ds]);
  }
  bits.put(lit_code[256], lit_bits[256]);
  return true;
}

void stored_blocks(const std::uint8_t* in, std::size_t n, bool final, BitWriter& bits,
                   std::vector<std::uint8_t>& out) {
  std::size_t at = 0;
  do {
    const std::size_t k = std::min(kMaxStored, n - at);
    const bool last = at + k == n;
    bits.put(final && last ? 1 : 0, 1);
    bits.put(0, 2);
    bits.align();
    const auto len = static_cast<std::uint16_t>(k);
    const std::uint8_t head[4] = {static_cast<std::uint8_t>(len & 0xff), static_cast<std::uint8_t>(len >> 8),
                                  static_cast<std::uint8_t>(~len & 0xff),
                                  static_cast<std::uint8_t>((~len >> 8) & 0xff)};
    out.insert(out.end(), head, head + 4);
    out.insert(out.end(), in + at, in + at + k);
    at += k;
  } while (at < n);
}

}  // namespace

std::size_t deflate_piece_bound(std::size_t n) {
  return n + 5 * (n / kMaxStored + 1) + 8;
}

void deflate_piece(const std::uint8_t* in, std::size_t n, DeflateEnd end, std::vector<std::uint8_t>& out) {
  const bool final = end == DeflateEnd::kFinal;
  BitWriter bits(out);
  if (!coded_block(in, n, final, bits)) {
    stored_blocks(in, n, final, bits, out);  // random bytes: as they are, byte-aligned
    return;
  }
  if (!final) {
    bits.put(0, 3);  // an empty stored block: the piece ends on a byte
    bits.align();
    out.insert(out.end(), {0, 0, 0xff, 0xff});
  } else {
    bits.align();
  }
}

}  // namespace formats
