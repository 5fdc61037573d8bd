// libFuzzer target: any byte string as a PNG file through the batch
// command's fast path. Success must hand over every row once; failure
// must say why; nothing may be allocated for a size the input cannot hold.
// One thread and two (inflating on one, undoing the filters and checking
// the sum on the other) must give the same answer and the same rows.
// What the fast path leaves alone (interlaced, palette, low bit depths)
// goes through libpng as the picture reader does.
#include "formats/png_fast_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/picture_sink.h"
#include "formats/png_reader.h"

namespace {

class CheckingSink : public formats::PictureSink {
 public:
  explicit CheckingSink(std::size_t input, bool bounded = true) : input_(input), bounded_(bounded) {}
  base::Result<> begin(const formats::PictureShape& s) override {
    if (began_ || s.width <= 0 || s.height <= 0 || (s.channels != 1 && s.channels != 3)) std::abort();
    // The fast reader's own bound: no picture beyond what deflate can
    // expand the input to. libpng's rows come one at a time: a receiver
    // refuses what it would not hold.
    const double pixels = static_cast<double>(s.width) * s.height;
    if (bounded_ && pixels > 1100.0 * static_cast<double>(input_) + 1e6) std::abort();
    if (!bounded_ && pixels > (1 << 22)) return base::Error("too large");
    began_ = true;
    shape_ = s;
    seen_.assign(static_cast<std::size_t>(s.height), false);
    return {};
  }
  void row(int y, const std::uint16_t* v) override {
    if (!began_ || y < 0 || y >= shape_.height || seen_[static_cast<std::size_t>(y)]) std::abort();
    seen_[static_cast<std::size_t>(y)] = true;
    const long n = static_cast<long>(shape_.width) * shape_.channels;
    for (long i = 0; i < n; ++i)
      if (v[i] > shape_.max_value) std::abort();
    rows_.emplace_back(v, v + n);
  }
  const std::vector<std::vector<std::uint16_t>>& rows() const { return rows_; }
  bool complete() const {
    for (bool s : seen_)
      if (!s) return false;
    return began_;
  }

 private:
  std::size_t input_;
  bool bounded_;
  bool began_ = false;
  formats::PictureShape shape_;
  std::vector<bool> seen_;
  std::vector<std::vector<std::uint16_t>> rows_;  // in the order handed over
};

// The fast reader's outcome: done, not handled, or failed.
enum class Fast { kDone, kNotHandled, kFailed };

struct Outcome {
  Fast result;
  std::string error;
  std::vector<std::vector<std::uint16_t>> rows;
};

Outcome read(const std::uint8_t* data, std::size_t size, int threads) {
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (in == nullptr) std::abort();
  CheckingSink sink(size);
  const auto got = formats::read_png_fast(in, static_cast<long long>(size), sink, threads);
  const Fast r = !got ? Fast::kFailed : *got == formats::FastPng::kDone ? Fast::kDone : Fast::kNotHandled;
  const std::string error = got ? std::string() : got.error().message();
  if (r == Fast::kDone && !sink.complete()) std::abort();
  if (r == Fast::kFailed && error.empty()) std::abort();
  std::fclose(in);
  return {r, error, r == Fast::kDone ? sink.rows() : std::vector<std::vector<std::uint16_t>>{}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Outcome one = read(data, size, 1), two = read(data, size, 2);
  if (one.result != two.result || one.error != two.error || one.rows != two.rows) std::abort();
  if (one.result == Fast::kNotHandled) {
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (in == nullptr) std::abort();
    CheckingSink sink(size, false);
    const auto read = formats::read_png_picture(in, sink, static_cast<long long>(size));
    std::fclose(in);
    if (read ? !sink.complete() : read.error().message().empty()) std::abort();
  }
  return 0;
}
