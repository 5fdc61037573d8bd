#include "rds/picture_levels.h"

#include "formats/level_sink.h"
#include "formats/netpbm_reader.h"
#include "formats/targa_reader.h"

namespace rds {

base::Result<> read_picture_levels(std::FILE* f, long long file_size, std::int8_t* levels, int width,
                                   int height) {
  formats::LevelSink sink(levels, width, height);
  unsigned char head[3] = {0, 0, 0};
  const std::size_t got = std::fread(head, 1, 3, f);
  std::rewind(f);
  // Netpbm pictures, as pamstereogram users have them, by the rule of PNG
  // files: 16-bit samples count by their high byte.
  if (formats::looks_like_netpbm(head, got)) return formats::read_netpbm_picture(f, file_size, sink);
  return formats::read_targa_picture(f, file_size, sink);
}

}  // namespace rds
