/*
 * Compresses frames losslessly into a looping animated WebP that stays inside libwebp's encoder
 * until finish() assembles it and writes it to the caller's stream. open() must succeed before the
 * first frame. Frames then arrive through the base class's write(), which turns them away after a
 * failure, and their running count sets the start times.
 */
#include "video/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <vector>

#include "video/writer_base.h"

namespace video {

namespace {

// A WebP side holds at most 14 bits.
constexpr int kMaxWebpSide = 16383;

class WebpWriter : public WriterBase {
 public:
  ~WebpWriter() override {
    if (encoder_) WebPAnimEncoderDelete(encoder_);
  }

  base::Result<> open(const WriterSettings& s) {
    settings_ = s;
    if (s.width > kMaxWebpSide || s.height > kMaxWebpSide)
      return base::Error("WebP takes at most " + std::to_string(kMaxWebpSide) + " pixels a side");
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config_))
      return base::Error("libwebp does not match the version it was built for");
    options.anim_params.loop_count = 0;  // for ever
    // Mixed mode would let the encoder choose lossy coding for some frames.
    options.allow_mixed = 0;
    config_.lossless = 1;
    config_.exact = 1;
    // Random dots hardly compress whatever the effort: the fast end.
    config_.method = 0;
    // In lossless mode this sets effort, not fidelity, so 0 costs size but no colours.
    config_.quality = 0;
    encoder_ = WebPAnimEncoderNew(s.width, s.height, &options);
    if (!encoder_) return base::Error("out of memory");
    rgb_.resize(static_cast<std::size_t>(s.width) * s.height * 3);
    return {};
  }

  bool write_frame(const std::uint8_t* pixels, long stride) override {
    const int w = settings_.width, h = settings_.height;
    const std::uint8_t* rgb = pixels;
    long rgb_stride = stride;
    if (settings_.channels == 1) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // The source row follows stride, the copy is packed: with w = 4, pixel (2, 1) lands at
          // byte (4 + 2) * 3 = 18.
          std::uint8_t* o = rgb_.data() + (static_cast<std::size_t>(y) * w + x) * 3;
          o[0] = o[1] = o[2] = pixels[y * stride + x];
        }
      rgb = rgb_.data();
      rgb_stride = 3L * w;
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return fail("libwebp cannot take the frame");
    picture.width = w;
    picture.height = h;
    // Must be set before the import, which would otherwise convert to YUV and lose exact colours.
    picture.use_argb = 1;
    bool ok = WebPPictureImportRGB(&picture, rgb, static_cast<int>(rgb_stride)) != 0;
    ok = ok && WebPAnimEncoderAdd(encoder_, &picture, timestamp(frames_), &config_) != 0;
    WebPPictureFree(&picture);
    ++frames_;
    if (!ok)
      return fail(std::string("the frame cannot be encoded (") + WebPAnimEncoderGetError(encoder_) + ")");
    return true;
  }

  bool finish() override {
    // The base class guards write() only, so finish() checks for itself.
    if (failed()) return false;
    // The null frame marks the end time, which gives the last frame its duration: 50 frames at
    // 25/1 end at 2000 ms.
    if (!WebPAnimEncoderAdd(encoder_, nullptr, timestamp(frames_), nullptr))
      return fail(std::string("the animation cannot be completed (") + WebPAnimEncoderGetError(encoder_) +
                  ")");
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder_, &data)) {
      return fail(std::string("the animation cannot be completed (") + WebPAnimEncoderGetError(encoder_) +
                  ")");
    }
    const bool written = std::fwrite(data.bytes, 1, data.size, settings_.stream) == data.size;
    WebPDataClear(&data);
    return written || fail("writing failed");
  }

 private:
  // Frame i's start in milliseconds.
  int timestamp(long long i) const {
    // Computed from the index, so rounding never accumulates: at 30/1, frames 1, 2, 3 start at 33,
    // 66, 100. The rate's num must not be zero.
    return static_cast<int>(i * 1000 * settings_.rate.den / settings_.rate.num);
  }
  WriterSettings settings_;
  WebPConfig config_{};
  WebPAnimEncoder* encoder_ = nullptr;
  std::vector<std::uint8_t> rgb_;
  long long frames_ = 0;
};

}  // namespace

base::Result<std::unique_ptr<FrameWriter>> open_webp_writer(const WriterSettings& settings) {
  auto writer = std::make_unique<WebpWriter>();
  BASE_TRY(writer->open(settings));
  return std::unique_ptr<FrameWriter>(std::move(writer));
}

}  // namespace video
