// libFuzzer target: any byte string as a Targa file of any layout (or,
// with a Netpbm magic number, as a Netpbm picture), through the batch
// command's readers. Each row must come once, inside the
// picture, with samples in range; a refused picture must say why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/netpbm_reader.h"
#include "formats/targa_reader.h"

namespace {

class CheckingSink : public formats::PictureSink {
 public:
  base::Result<> begin(const formats::PictureShape& s) override {
    if (began_ || s.width <= 0 || s.height <= 0 || (s.channels != 1 && s.channels != 3)) std::abort();
    began_ = true;
    shape_ = s;
    // What a receiver would allocate; refuse what the fuzzer's memory limit would not hold.
    if (static_cast<long long>(s.width) * s.height > (1LL << 24)) return base::Error("too large");
    seen_.assign(static_cast<std::size_t>(s.height), false);
    return {};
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
  bool began_ = false;
  formats::PictureShape shape_;
  std::vector<bool> seen_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t empty = 0;
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(size ? data : &empty), size ? size : 1, "rb");
  if (in == nullptr) return 0;
  CheckingSink sink;
  const base::Result<> read = formats::looks_like_netpbm(data, size)
                                  ? formats::read_netpbm_picture(in, static_cast<long long>(size), sink)
                                  : formats::read_targa_picture(in, static_cast<long long>(size), sink);
  // Success means every row arrived; failure always has a reason.
  if (read ? !sink.complete() : read.error().message().empty()) std::abort();
  std::fclose(in);
  return 0;
}
