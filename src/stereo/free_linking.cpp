#include "stereo/free_linking.h"

#include <limits>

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

}  // namespace

int link_symmetric(const float* sep, int n, bool cross_eyed, bool remove_hidden, int* same,
                   std::uint8_t* visible, int* anchor) {
  // The near eye's projection of sample i is i - sep/2 for the left eye
  // (wall-eyed) and i + sep/2 for the right; cross-eyed, each eye looks
  // through the other member of the pair.
  const float first = cross_eyed ? 0.5f : -0.5f;
  if (remove_hidden) {
    float most = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < n; ++i) {
      const float p = static_cast<float>(i) + first * sep[i];
      visible[i] = p >= most;
      if (p > most) most = p;
    }
  }
  int links = 0;
  float least = std::numeric_limits<float>::infinity();
  for (int i = n - 1; i >= 0; --i) {
    same[i] = i;
    if (anchor) anchor[i] = -1;
  }
  for (int i = n - 1; i >= 0; --i) {
    const float s = sep[i];
    if (remove_hidden) {
      const float p = static_cast<float>(i) - first * s;
      const bool seen = visible[i] && p <= least;
      if (p < least) least = p;
      if (!seen) continue;
    }
    const int si = static_cast<int>(s + 0.5f);
    const int l = i - (si >> 1);
    const int r = l + si;
    if (l < 0 || r >= n || si <= 0) continue;
    add_link(same, l, r);
    if (anchor) anchor[i] = l;
    ++links;
  }
  return links;
}

void link_left(const float* sep, int n, int strip, RowRandom& random, int* source, int* anchor) {
  if (strip > n) strip = n;
  for (int i = 0; i < strip; ++i) {
    source[i] = -1;
    if (anchor) anchor[i] = -1;
  }
  int most = -1;
  for (int i = strip; i < n; ++i) {
    const int c = i - static_cast<int>(sep[i] + 0.5f);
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
