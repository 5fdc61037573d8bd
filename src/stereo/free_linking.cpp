#include "stereo/free_linking.h"

#include <climits>

#include "stereo/free_resample.h"

namespace stereo::detail {

namespace {

// Adds the link l ~ r (l < r) to the chains in same[], keeping every chain
// sorted to the right so that earlier links are never lost.
inline void add_link(int* same, int l, int r) {
  for (int k = same[l]; k != l && k != r; k = same[l]) {
    if (k < r) {
      l = k;
    } else {
      same[l] = r;
      l = r;
      r = k;
    }
  }
  same[l] = r;
}

inline int whole(std::int32_t sep) {
  return (sep + kSepOne / 2) / kSepOne;
}

// Positions in 1/256 samples; half a separation is exact (it is even).
template <bool kRemoveHidden, bool kAnchor>
int link_row(const std::int32_t* sep, int n, bool cross_eyed, int* same, std::uint8_t* visible, int* anchor) {
  // The eyes' projections of sample i are i - sep/2 (left eye) and
  // i + sep/2 (right eye) wall-eyed; cross-eyed each eye looks through the
  // other member of the pair. A point is seen by the eye that looks from
  // the left when no point left of it projects further right, and by the
  // other when no point right of it projects further left.
  const std::int32_t sign = cross_eyed ? 1 : -1;
  if constexpr (kRemoveHidden) {
    std::int32_t most = INT_MIN;
    for (int i = 0; i < n; ++i) {
      const std::int32_t p = i * kSepOne + sign * (sep[i] >> 1);
      visible[i] = p >= most;
      most = p > most ? p : most;
      same[i] = i;
    }
  } else {
    for (int i = 0; i < n; ++i) same[i] = i;
  }
  if constexpr (kAnchor) {
    for (int i = 0; i < n; ++i) anchor[i] = -1;
  }
  int links = 0;
  int lowest = n;  // no sample below it has been touched by a link
  std::int32_t least = INT_MAX;
  for (int i = n - 1; i >= 0; --i) {
    if constexpr (kRemoveHidden) {
      const std::int32_t p = i * kSepOne - sign * (sep[i] >> 1);
      const bool seen = visible[i] & (p <= least);
      least = p < least ? p : least;
      if (!seen) continue;
    }
    const int si = whole(sep[i]);
    const int l = i - (si >> 1);
    const int r = l + si;
    if (l < 0 || r >= n) continue;
    if (l < lowest) {
      // The usual case: left of every sample linked so far, so still free.
      same[l] = r;
      lowest = l;
    } else {
      add_link(same, l, r);
    }
    if constexpr (kAnchor) anchor[i] = l;
    ++links;
  }
  return links;
}

}  // namespace

int link_symmetric(const std::int32_t* sep, int n, bool cross_eyed, bool remove_hidden, int* same,
                   std::uint8_t* visible, int* anchor) {
  if (remove_hidden) {
    return anchor ? link_row<true, true>(sep, n, cross_eyed, same, visible, anchor)
                  : link_row<true, false>(sep, n, cross_eyed, same, visible, anchor);
  }
  return anchor ? link_row<false, true>(sep, n, cross_eyed, same, visible, anchor)
                : link_row<false, false>(sep, n, cross_eyed, same, visible, anchor);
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
