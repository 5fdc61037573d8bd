#include "rds/row_band.h"

#include <algorithm>

namespace rds {

namespace {

// The bands that have rows: no more than the picture has rows.
int bands_with_rows(const RowBand& b, int height) {
  return std::max(1, std::min(b.count, height));
}

int band_start(int index, int bands, int height) {
  return static_cast<int>(static_cast<long long>(height) * std::min(index, bands) / bands);
}

}  // namespace

int RowBand::first(int height) const {
  return band_start(index, bands_with_rows(*this, height), height);
}

int RowBand::end(int height) const {
  const int bands = bands_with_rows(*this, height);
  return index >= bands ? height : band_start(index + 1, bands, height);
}

}  // namespace rds
