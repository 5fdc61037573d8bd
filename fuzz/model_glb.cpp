// libFuzzer target: any byte string as a GLB model, read and rendered.
#include "model_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzcheck::read_and_render(models::ModelFormat::kGlb, data, size);
  return 0;
}
