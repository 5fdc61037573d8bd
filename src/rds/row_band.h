// One band of a picture's rows, for runs that share one stereogram out:
// the page's maker starts the same run in several workers, each asked for
// a band, and joins the files they write end to end (src/web/rds). A
// native run is never asked and makes every row.
#pragma once

namespace rds {

struct RowBand {
  int index = 0, count = 1;  // band `index` of `count`
  bool whole() const { return count <= 1; }
  // The band's rows of a picture `height` rows high: first..end-1. The
  // bands with rows partition the picture in order; when there are more
  // bands than rows, the ones past the last row are empty (first == end).
  int first(int height) const;
  int end(int height) const;
};

// The band this run is asked to make (whole natively).
RowBand asked_band();

// Tells the asker that this run makes the band it asked for. A run that
// is not one stereogram's rows (a classic picture, a reveal, an animation,
// several outputs, --help...) never says so: the first band's run makes
// all of it, the others stop before they read a file.
void band_taken();

}  // namespace rds
