/*
 * Writes frames as an endlessly looping GIF to a stream the caller opened. Opening writes the
 * screen description and the loop extension. Each frame is then reduced to at most 256 indexed
 * colours and written with its own colour table and delay. Finishing closes the GIF, which the
 * file needs to be complete, but leaves the stream itself open.
 */
#include "video/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "video/writer_base.h"

namespace video {

namespace {

// giflib compares the returned count with n, so a short write shows up as an error in the EGif
// call that caused it.
int write_bytes(GifFileType* gif, const GifByteType* bytes, int n) {
  auto* stream = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(n), stream));
}

// The colours of a frame and each pixel's index among them.
struct Indexed {
  std::vector<std::uint32_t> colours;  // 0xRRGGBB
  std::vector<GifByteType> pixels;
};

// A frame of more than 256 colours is cut to 8 reds, 8 greens and 4 blues.
std::uint32_t colour_332(int i) {
  // Adding half of `top` rounds to the nearest value. Index 109 is red 3, green 3, blue 1, which
  // gives 109, 109, 85; both 0 and 255 are reached exactly.
  const auto scale = [](int v, int top) { return static_cast<std::uint32_t>((v * 255 + top / 2) / top); };
  return scale(i >> 5, 7) << 16 | scale((i >> 2) & 7, 7) << 8 | scale(i & 3, 3);
}

class GifWriter : public WriterBase {
 public:
  // Closes the GIF only if finish has not done so; finish sets gif_ to null.
  ~GifWriter() override {
    if (gif_) {
      int e = 0;
      EGifCloseFile(gif_, &e);
    }
  }

  base::Result<> open(const WriterSettings& s) {
    settings_ = s;
    int e = 0;
    gif_ = EGifOpen(s.stream, write_bytes, &e);
    if (!gif_) return not_started(e);
    // Selects GIF89a, the version that defines the extension blocks used for looping and delays.
    EGifSetGifVersion(gif_, true);
    // No global colour table is given, so every frame has to bring its own.
    if (EGifPutScreenDesc(gif_, s.width, s.height, 8, 0, nullptr) == GIF_ERROR)
      return not_started(gif_->Error);
    // Looping for ever (the NETSCAPE2.0 extension, loop count 0).
    static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // The sub-block's number, 1, then the loop count as two bytes, low byte first.
    static const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof app, app) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
      return not_started(gif_->Error);
    return {};
  }

  bool write_frame(const std::uint8_t* pixels, long stride) override {
    index(pixels, stride);
    // GIF colour tables have a power of two entries, at least 2. Five colours give a table of 8,
    // its last three entries black and unused.
    int size = 2;
    while (size < static_cast<int>(indexed_.colours.size())) size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < indexed_.colours.size(); ++i) {
      const std::uint32_t c = indexed_.colours[i];
      colours[i] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                    static_cast<GifByteType>(c)};
    }
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (!map) return fail("out of memory");
    // The frame's delay in hundredths of a second, carried over so that
    // the frames keep the rate on average.
    const long long hundredths = (frames_ + 1) * 100LL * settings_.rate.den / settings_.rate.num;
    // Each delay is the due time less what was already given out, so rounding does not add up: 30
    // frames a second gives 3, 3, 4. The upper bound is what the 16-bit delay field holds.
    const int delay = static_cast<int>(std::clamp(hundredths - shown_, 1LL, 65535LL));
    shown_ += delay;
    ++frames_;
    GraphicsControlBlock gcb{};
    // Each frame covers the whole screen, so the last one need not be cleared.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR &&
              EGifPutImageDesc(gif_, 0, 0, settings_.width, settings_.height, false, map) != GIF_ERROR;
    // giflib made its own copy of the table for the image, so this one is freed whether the calls
    // worked or not.
    GifFreeMapObject(map);
    for (int y = 0; ok && y < settings_.height; ++y)
      ok = EGifPutLine(gif_, indexed_.pixels.data() + static_cast<std::size_t>(y) * settings_.width,
                       settings_.width) != GIF_ERROR;
    return ok || fail(std::string("writing failed (") + GifErrorString(gif_->Error) + ")");
  }

  bool finish() override {
    if (failed()) return false;
    int e = 0;
    const int r = EGifCloseFile(gif_, &e);
    // Cleared before the result is looked at, so that the destructor cannot close it a second time
    // after a failure.
    gif_ = nullptr;
    if (r == GIF_ERROR) return fail(std::string("writing failed (") + GifErrorString(e) + ")");
    return true;
  }

 private:
  static base::Error not_started(int gif_error) {
    return base::Error(std::string("the GIF cannot be started (") + GifErrorString(gif_error) + ")");
  }

  // Fills indexed_ in one of two ways. First it numbers the colours exactly, in the order they are
  // met; if there are too many, it starts again with the fixed 256-colour table.
  void index(const std::uint8_t* pixels, long stride) {
    const int w = settings_.width, h = settings_.height, ch = settings_.channels;
    indexed_.colours.clear();
    indexed_.pixels.resize(static_cast<std::size_t>(w) * h);
    slots_.clear();
    bool exact = true;
    for (int y = 0; y < h && exact; ++y) {
      const std::uint8_t* row = pixels + y * stride;
      GifByteType* out = indexed_.pixels.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = row + x * ch;
        // Grey is spread over all three channels, so 0x7F becomes 0x7F7F7F and both kinds of input
        // share one table.
        const std::uint32_t c = ch == 1 ? p[0] * 0x010101u : std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2];
        auto [it, fresh] = slots_.try_emplace(c, static_cast<int>(indexed_.colours.size()));
        if (fresh) {
          // The table is full and this is a 257th colour. Exactly 256 colours still count as
          // exact.
          if (indexed_.colours.size() == 256) {
            exact = false;
            break;
          }
          indexed_.colours.push_back(c);
        }
        out[x] = static_cast<GifByteType>(it->second);
      }
    }
    if (exact) return;
    indexed_.colours.resize(256);
    for (int i = 0; i < 256; ++i) indexed_.colours[static_cast<std::size_t>(i)] = colour_332(i);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* row = pixels + y * stride;
      GifByteType* out = indexed_.pixels.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = row + x * ch;
        const int r = p[0], g = ch == 1 ? p[0] : p[1], b = ch == 1 ? p[0] : p[2];
        // The inverse of colour_332, rounding to the nearest level: 109, 109, 85 gives 3, 3 and 1,
        // so index 3 * 32 + 3 * 4 + 1 = 109.
        out[x] = static_cast<GifByteType>(((r * 7 + 127) / 255) << 5 | ((g * 7 + 127) / 255) << 2 |
                                          ((b * 3 + 127) / 255));
      }
    }
  }

  WriterSettings settings_;
  GifFileType* gif_ = nullptr;
  Indexed indexed_;
  std::unordered_map<std::uint32_t, int> slots_;
  // Frames written and the hundredths of a second given out so far; write_frame takes the next
  // delay from their difference.
  long long frames_ = 0, shown_ = 0;
};

}  // namespace

base::Result<std::unique_ptr<FrameWriter>> open_gif_writer(const WriterSettings& settings) {
  auto writer = std::make_unique<GifWriter>();
  BASE_TRY(writer->open(settings));
  return std::unique_ptr<FrameWriter>(std::move(writer));
}

}  // namespace video
