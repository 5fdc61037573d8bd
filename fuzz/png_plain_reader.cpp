// libFuzzer target: any byte string as a PNG file through the reader
// without libpng and through libpng's. Both must come to the same verdict
// and the same rows. Their messages are the same but where one chunk holds
// two kinds of damage: which is found first depends on how far the
// inflater has read ahead (zlib's and ours differ), and either is said.
#include "formats/png_plain_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/png_reader.h"

namespace {

class Collect : public formats::PictureSink {
 public:
  base::Result<> begin(const formats::PictureShape& s) override {
    if (s.width <= 0 || s.height <= 0 || (s.channels != 1 && s.channels != 3)) std::abort();
    if (static_cast<long long>(s.width) * s.height > (1 << 20))
      return base::Error("too large for this check");
    shape = s;
    rows.assign(static_cast<std::size_t>(s.height), {});
    return {};
  }
  void row(int y, const std::uint16_t* v) override {
    if (y < 0 || y >= shape.height) std::abort();
    const std::size_t n = static_cast<std::size_t>(shape.width) * shape.channels;
    for (std::size_t i = 0; i < n; ++i)
      if (v[i] > shape.max_value) std::abort();
    rows[static_cast<std::size_t>(y)].assign(v, v + n);
  }
  formats::PictureShape shape;
  std::vector<std::vector<std::uint16_t>> rows;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto open = [&] { return fmemopen(const_cast<std::uint8_t*>(data), size, "rb"); };
  Collect theirs, ours;
  std::FILE* f = open();
  const base::Result<> their_read = formats::read_png_picture(f, theirs, static_cast<long long>(size));
  std::fclose(f);
  const bool their_ok = their_read.ok();
  const std::string their_error = their_ok ? std::string() : their_read.error().message();
  f = open();
  const base::Result<> r = formats::read_png_plain(f, static_cast<long long>(size), ours);
  std::fclose(f);
  if (r.ok() != their_ok) std::abort();
  if (their_ok && ours.rows != theirs.rows) std::abort();
  const std::string damage = "damaged or truncated PNG file: ";
  const auto damaged = [&](const std::string& m) { return m.compare(0, damage.size(), damage) == 0; };
  if (!their_ok && r.error().message() != their_error &&
      !(damaged(their_error) && damaged(r.error().message())))
    std::abort();
  return 0;
}
