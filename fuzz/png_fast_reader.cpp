// libFuzzer target: any byte string as a PNG file through the batch
// command's fast path. Success must hand over every row once; failure
// must say why; nothing may be allocated for a size the input cannot hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "targa/picture_sink.h"
#include "targa/png_fast.h"

namespace {

class CheckingSink : public targa::PictureSink {
 public:
  explicit CheckingSink(std::size_t input) : input_(input) {}
  bool begin(const targa::PictureShape& s, std::string&) override {
    if (began_ || s.width <= 0 || s.height <= 0 || (s.channels != 1 && s.channels != 3)) std::abort();
    // The reader's own bound: no picture beyond what deflate can expand the input to.
    if (static_cast<double>(s.width) * s.height > 1100.0 * static_cast<double>(input_) + 1e6) std::abort();
    began_ = true;
    shape_ = s;
    seen_.assign(static_cast<std::size_t>(s.height), false);
    return true;
  }
  void row(int y, const std::uint16_t* v) override {
    if (!began_ || y < 0 || y >= shape_.height || seen_[static_cast<std::size_t>(y)]) std::abort();
    seen_[static_cast<std::size_t>(y)] = true;
    for (long i = 0; i < static_cast<long>(shape_.width) * shape_.channels; ++i)
      if (v[i] > shape_.max_value) std::abort();
  }
  bool complete() const {
    for (bool s : seen_)
      if (!s) return false;
    return began_;
  }

 private:
  std::size_t input_;
  bool began_ = false;
  targa::PictureShape shape_;
  std::vector<bool> seen_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (in == nullptr) return 0;
  CheckingSink sink(size);
  std::string error;
  const targa::FastPng r = targa::read_png_fast(in, static_cast<long long>(size), sink, error);
  if (r == targa::FastPng::kDone && !sink.complete()) std::abort();
  if (r == targa::FastPng::kFailed && error.empty()) std::abort();
  std::fclose(in);
  return 0;
}
