// Natively no one asks for a band: every run makes the whole picture.
#include "rds/row_band.h"

namespace rds {

RowBand asked_band() {
  return {};
}

void band_taken() {}

}  // namespace rds
