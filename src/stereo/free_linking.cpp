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

// Adds the pairs of the scene points i0 > i >= i1 that are seen. Right of
// the centre the right member of a pair copies the left one, left of it the
// left member copies the right one, so colours spread outward from the
// centre. Where the surface comes nearer going outward, two points of it
// ask one sample for different sources (more points than samples to show
// them); the sample keeps the pair of the farther point (the longer pair
// wall-eyed, the shorter cross-eyed), which the decoder finds a little more
// often than the nearer one's. Which pair wins does not depend on the order
// the points come in.
template <bool kCheck, bool kAnchor>
inline int add_points(const std::int32_t* sep, int n, int i0, int i1, int centre, bool cross_eyed,
                      int* source, int* anchor, const std::uint8_t* seen) {
  int links = 0;
  for (int i = i0 - 1; i >= i1; --i) {
    if constexpr (kCheck) {
      if (!seen[i]) continue;
    }
    const int si = whole(sep[i]);
    const int l = i - (si >> 1);
    const int r = l + si;
    if (l < 0 || r >= n) continue;
    if (l >= centre) {
      int& s = source[r];
      if (s == r || (cross_eyed ? l > s : l < s)) s = l;
    } else {
      int& s = source[l];
      if (s == l || (cross_eyed ? r < s : r > s)) s = r;
    }
    if constexpr (kAnchor) anchor[i] = l;
    ++links;
  }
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
  const int centre = link_centre(n);
  if constexpr (!kRemoveHidden) {
    return add_points<false, kAnchor>(sep, n, n, 0, centre, cross_eyed, source, anchor, nullptr);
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
    int links = 0;
    std::int32_t least = INT_MAX;
    for (int b = blocks - 1; b >= 0; --b) {
      const int i0 = b * kBlock, i1 = std::min(n, i0 + kBlock);
      if (visible[i0] == 3 && second(i1 - 1) <= least) {
        least = second(i0);
        links += add_points<false, kAnchor>(sep, n, i1, i0, centre, cross_eyed, source, anchor, nullptr);
        continue;
      }
      for (int i = i1 - 1; i >= i0; --i) {
        const std::int32_t p = second(i);
        visible[i] = (visible[i] != 0) & (p <= least);
        least = p < least ? p : least;
      }
      links += add_points<true, kAnchor>(sep, n, i1, i0, centre, cross_eyed, source, anchor, visible);
    }
    return links;
  }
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
