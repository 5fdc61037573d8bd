// libFuzzer target: any byte string as float depth (OpenEXR through the
// library's C core, or PFM), read and turned into depth codes.
#include "formats/float_depth.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto d = formats::read_float_depth(data, size);
  if (!d.ok()) {
    if (d.error().message().empty()) std::abort();  // every failure says why
    return 0;
  }
  if (d->values.size() != static_cast<std::size_t>(d->width) * d->height) std::abort();
  std::vector<std::uint16_t> codes(d->values.size());
  (void)formats::depth_codes(*d, {}, {}, codes.data());
  return 0;
}
