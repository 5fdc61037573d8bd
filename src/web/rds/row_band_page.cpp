// The band the maker's worker asks this run for (Module.band, set before
// the run starts), and the word back when the run makes it.
#include <emscripten.h>

#include "rds/row_band.h"

namespace {

EM_JS(int, tessaro_rds_band_index, (), { return Module['band'] ? Module['band']['index'] | 0 : 0; });
EM_JS(int, tessaro_rds_band_count, (), { return Module['band'] ? Module['band']['count'] | 0 : 1; });
EM_JS(void, tessaro_rds_band_taken, (), {
  if (Module['onBandTaken']) Module['onBandTaken']();
});

}  // namespace

namespace rds {

RowBand asked_band() {
  RowBand b{tessaro_rds_band_index(), tessaro_rds_band_count()};
  if (b.count < 1 || b.index < 0 || b.index >= b.count) return {};
  return b;
}

void band_taken() {
  tessaro_rds_band_taken();
}

}  // namespace rds
