#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "stereo/free_linking.h"

#include <algorithm>
#include <climits>

#include "stereo/free_resample.h"

namespace stereo::detail {

namespace {

inline int whole(std::int32_t sep) {
  return (sep + kSepOne / 2) / kSepOne;
}

constexpr int kBlock = 32;

// The pairs of the points seen, in two passes. Right of the centre the
// right member of a pair copies the left one, left of it the left member
// copies the right one, so colours spread outward from the centre. Where
// the surface comes nearer going outward, two points of it ask one sample
// for different sources (more points than samples to show them), and the
// sample keeps the farther point's pair, which the decoder finds a little
// more often than the nearer one's. For one sample right of the centre the
// farther of two such points is the one nearer the centre wall-eyed (its
// pair is the longer) and the other one cross-eyed, and the same holds
// left of the centre, so each pass writes in the order that lets the right
// one write last.
template <bool kAnchor>
int add_pairs(const std::int32_t* sep, int n, bool cross_eyed, int* source, int* anchor,
              const std::uint8_t* seen) {
  const int centre = link_centre(n);
  int links = 0;
  const auto right = [&](int i) {
    if (!seen[i]) return;
    const int si = whole(sep[i]);
    const int l = i - (si >> 1);
    const int r = l + si;
    if (l < centre || r >= n) return;
    source[r] = l;
    if constexpr (kAnchor) anchor[i] = l;
    ++links;
  };
  const auto left = [&](int i) {
    if (!seen[i]) return;
    const int si = whole(sep[i]);
    const int l = i - (si >> 1);
    const int r = l + si;
    if (l < 0 || l >= centre || r >= n) return;
    source[l] = r;
    if constexpr (kAnchor) anchor[i] = l;
    ++links;
  };
  // No pair that starts left of the centre belongs to a point beyond half
  // the largest separation right of it.
  std::int32_t widest = 0;
  for (int i = 0; i < n; ++i) widest = std::max(widest, sep[i]);
  const int end = std::min(n, centre + whole(widest) / 2 + 1);
  if (cross_eyed) {
    for (int i = centre; i < n; ++i) right(i);
    for (int i = end - 1; i >= 0; --i) left(i);
  } else {
    for (int i = n - 1; i >= centre; --i) right(i);
    for (int i = 0; i < end; ++i) left(i);
  }
  // A single sample no pair asks for between two that are asked for (a
  // surface that recedes going outward spreads its pairs over more samples
  // than it has points) carries on from its neighbour nearer the centre,
  // so the pattern goes on there instead of starting afresh in a thin
  // seam. Runs of such samples, where one eye sees what the other cannot,
  // stay fresh: copied, they would show a surface that is not there.
  for (int i = centre + 1; i + 1 < n; ++i)
    if (source[i] == i && source[i - 1] != i - 1 && source[i + 1] != i + 1) source[i] = source[i - 1] + 1;
  for (int i = centre - 2; i >= 1; --i)
    if (source[i] == i && source[i + 1] != i + 1 && source[i - 1] != i - 1) source[i] = source[i + 1] - 1;
  return links;
}

// Positions in 1/256 samples; half a separation is exact (it is even).
template <bool kRemoveHidden, bool kAnchor>
int link_row(const std::int32_t* sep, int n, bool cross_eyed, int* source, std::uint8_t* visible,
             int* anchor) {
  for (int i = 0; i < n; ++i) source[i] = i;
  if constexpr (kAnchor) {
    for (int i = 0; i < n; ++i) anchor[i] = -1;
  }
  if constexpr (!kRemoveHidden) {
    std::fill(visible, visible + n, std::uint8_t{1});
  } else {
    // The eyes' projections of sample i are i - sep/2 (left eye) and
    // i + sep/2 (right eye) wall-eyed; cross-eyed each eye looks through
    // the other member of the pair. A point is seen by the eye that looks
    // from the left when no point left of it projects further right, and
    // by the other when no point right of it projects further left.
    //
    // Where half the separation changes by at most a sample from one
    // sample to the next (the surface is nowhere steeper than that), both
    // projections move right with i, and a whole block is seen when its
    // ends are: most rows are decided a block at a time.
    const std::int32_t sign = cross_eyed ? 1 : -1;
    const auto first = [&](int i) { return i * kSepOne + sign * (sep[i] >> 1); };
    const auto second = [&](int i) { return i * kSepOne - sign * (sep[i] >> 1); };
    const int blocks = (n + kBlock - 1) / kBlock;
    std::int32_t most = INT_MIN;
    for (int b = 0; b < blocks; ++b) {
      const int i0 = b * kBlock, i1 = std::min(n, i0 + kBlock);
      bool smooth = true;
      for (int i = std::max(1, i0); i < i1; ++i) {
        const std::int32_t d = (sep[i] >> 1) - (sep[i - 1] >> 1);
        smooth &= d <= kSepOne && d >= -kSepOne;
      }
      if (smooth && first(i0) >= most) {
        std::fill(visible + i0, visible + i1, std::uint8_t{1});
        most = first(i1 - 1);
        // Marks the block as smooth for the second sweep.
        visible[i0] = 3;
        continue;
      }
      for (int i = i0; i < i1; ++i) {
        const std::int32_t p = first(i);
        visible[i] = p >= most;
        most = p > most ? p : most;
      }
    }
    std::int32_t least = INT_MAX;
    for (int b = blocks - 1; b >= 0; --b) {
      const int i0 = b * kBlock, i1 = std::min(n, i0 + kBlock);
      if (visible[i0] == 3 && second(i1 - 1) <= least) {
        least = second(i0);
        continue;
      }
      for (int i = i1 - 1; i >= i0; --i) {
        const std::int32_t p = second(i);
        visible[i] = (visible[i] != 0) & (p <= least);
        least = p < least ? p : least;
      }
    }
  }
  return add_pairs<kAnchor>(sep, n, cross_eyed, source, anchor, visible);
}

}  // namespace

int link_symmetric(const std::int32_t* sep, int n, bool cross_eyed, bool remove_hidden, int* source,
                   std::uint8_t* visible, int* anchor) {
  if (remove_hidden) {
    return anchor ? link_row<true, true>(sep, n, cross_eyed, source, visible, anchor)
                  : link_row<true, false>(sep, n, cross_eyed, source, visible, anchor);
  }
  return anchor ? link_row<false, true>(sep, n, cross_eyed, source, visible, anchor)
                : link_row<false, false>(sep, n, cross_eyed, source, visible, anchor);
}

void link_left(const std::int32_t* sep, int n, int strip, RowRandom& random, int* source, int* anchor) {
  if (strip > n) strip = n;
  for (int i = 0; i < strip; ++i) {
    source[i] = -1;
    if (anchor) anchor[i] = -1;
  }
  int most = -1;
  for (int i = strip; i < n; ++i) {
    const int c = i - whole(sep[i]);
    if (c > most && c >= 0) {
      most = c;
      source[i] = c;
      if (anchor) anchor[i] = i;
    } else {
      source[i] = static_cast<int>(random.below(static_cast<std::uint32_t>(strip)));
      if (anchor) anchor[i] = -1;
    }
  }
}

}  // namespace stereo::detail
