/*
 * Turns a video file or a block of bytes into frames of 16-bit grey or RGB bytes, one per call.
 * Opening picks the video stream, sets up its decoder and works out rate and frame count. Each
 * later call asks the decoder for a frame, feeding it packets until it has one, then checks the
 * frame and converts it into a buffer the reader keeps and reuses. Errors are kept with the number
 * of the frame they belong to, so the counters of packets sent and frames returned must stay in
 * step with the decoding loop.
 */
#include "video/ffmpeg_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "formats/picture_limits.h"

namespace video {

namespace {

// What a depth video may come in: containers and codecs of video files.
// Demuxers that open further files or URLs (playlists, concatenation,
// picture patterns) are not among them.
constexpr const char* kDemuxers = "mov,matroska,avi,gif,nut,ivf,mpegts,mpeg,flv,yuv4mpegpipe,apng";
// FFmpeg matches the names of decoders here, not of formats, so one format may need several
// entries: av1, libdav1d and libaom-av1 all decode AV1.
constexpr const char* kDecoders =
    "h264,hevc,vp8,vp9,av1,libdav1d,libaom-av1,ffv1,gif,apng,png,mjpeg,rawvideo,mpeg4,mpeg2video,mpeg1video,"
    "prores,utvideo,huffyuv,ffvhuff,dnxhd,qtrle,magicyuv,libvpx,libvpx-vp9,theora,msmpeg4v3,h263,flv";
constexpr int kIoBuffer = 1 << 16;
constexpr int kAheadThreads = 8;

std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The bytes being read and the position in them. The reader does not own the bytes, and `at` stays
// between 0 and `size`, which keeps the subtraction in read_memory from wrapping round.
struct Memory {
  const std::uint8_t* data;
  std::size_t size, at = 0;
};

// Copies at most n bytes and moves the position on. The end has to be reported as AVERROR_EOF,
// since libavformat does not take a return of 0 as the end of the data.
int read_memory(void* opaque, std::uint8_t* buf, int n) {
  auto* m = static_cast<Memory*>(opaque);
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), m->size - m->at);
  if (k == 0) return AVERROR_EOF;
  std::memcpy(buf, m->data + m->at, k);
  m->at += k;
  return static_cast<int>(k);
}

// Moves the position for libavformat and returns the new one, or -1 with the position unchanged.
// Containers that keep their index at the end, as many MP4 files do, need this to open at all.
std::int64_t seek_memory(void* opaque, std::int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(opaque);
  // A question about the size only: the position must not move.
  if (whence == AVSEEK_SIZE) return static_cast<std::int64_t>(m->size);
  std::int64_t base = 0;
  // AVSEEK_FORCE is a hint that may be combined with the mode, so it is masked off before the
  // comparison.
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      base = static_cast<std::int64_t>(m->at);
      break;
    case SEEK_END:
      base = static_cast<std::int64_t>(m->size);
      break;
    default:
      return -1;
  }
  // Comparing with size minus base avoids an overflow in base + offset. With 100 bytes and the
  // position at 40, SEEK_CUR by 60 lands on 100, the end, and is allowed; 61 is refused, and so is
  // -41.
  if (offset > static_cast<std::int64_t>(m->size) - base || base + offset < 0) return -1;
  m->at = static_cast<std::size_t>(base + offset);
  return static_cast<std::int64_t>(m->at);
}

// Control runs from next, next_rgb or skip into receive, which pulls a frame, calls check_frame
// and then the conversion it was given. A conversion returns 0 or the -1 of fail; receive turns
// that into 1 or -1.
class FfmpegReader : public FrameReader {
 public:
  // Also runs when open gave up halfway, so each pointer may still be null. The input is closed
  // before the I/O context it reads through is freed.
  ~FfmpegReader() override {
    sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
    if (io_) {
      // The buffer is taken from the context, not from a pointer saved in open, because
      // libavformat may have replaced it with another one.
      av_freep(&io_->buffer);
      avio_context_free(&io_);
    }
  }

  // Runs once, before any other method. After an error the object is only fit to be destroyed,
  // since width and height go through decoder_.
  base::Result<> open(const char* path, const std::uint8_t* data, std::size_t size,
                      const ReaderSettings& settings) {
    format_ = avformat_alloc_context();
    if (!format_) return base::Error("out of memory");
    // The lists must be set before the input is opened, as probing already uses them. They are
    // copied with av_strdup because the format context frees them itself.
    format_->format_whitelist = av_strdup(kDemuxers);
    format_->codec_whitelist = av_strdup(kDecoders);
    format_->protocol_whitelist = av_strdup("file");
    if (data) {
      // The I/O context keeps the address of memory_, so the reader must not move while it is
      // open; it lives behind a unique_ptr.
      memory_ = {data, size};
      auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBuffer));
      io_ = buffer ? avio_alloc_context(buffer, kIoBuffer, 0, &memory_, read_memory, nullptr, seek_memory)
                   : nullptr;
      if (!io_) {
        av_free(buffer);
        return base::Error("out of memory");
      }
      format_->pb = io_;
      // Marks the I/O context as the caller's, so closing the input leaves it for the destructor.
      format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // On failure this call frees the format context and sets format_ to null, which the destructor
    // accepts.
    int r = avformat_open_input(&format_, data ? nullptr : path, nullptr, nullptr);
    if (r < 0) return base::Error("not a video file FFmpeg's libraries read (" + av_text(r) + ")");
    if ((r = avformat_find_stream_info(format_, nullptr)) < 0)
      return base::Error("the video's streams cannot be read (" + av_text(r) + ")");
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ == AVERROR_STREAM_NOT_FOUND) return base::Error("the file holds no video stream");
    if (stream_ < 0 || !codec) return base::Error("no decoder for the file's video stream");
    AVStream* st = format_->streams[stream_];
    decoder_ = avcodec_alloc_context3(codec);
    if (!decoder_ || avcodec_parameters_to_context(decoder_, st->codecpar) < 0)
      return base::Error("out of memory");
    // Lets the decoder refuse an oversized picture before it allocates one. check_frame tests the
    // frame again and also limits each side.
    decoder_->max_pixels = formats::kMaxPicturePixels;
    // Threads within a frame only, unless asked: frames decoded ahead
    // would put a damaged frame's failure on an earlier one. Each thread
    // ahead holds frames of its own: a few are enough.
    decoder_->thread_count = settings.decode_ahead ? kAheadThreads : 0;
    // A thread count of 0 leaves the number to libavcodec.
    decoder_->thread_type = settings.decode_ahead ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    // Damage ends the run rather than being painted over.
    decoder_->err_recognition = AV_EF_EXPLODE | AV_EF_CRCCHECK;
    if ((r = avcodec_open2(decoder_, codec, nullptr)) < 0)
      return base::Error("the video stream cannot be decoded (" + av_text(r) + ")");
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return base::Error("out of memory");
    const AVRational fr = av_guess_frame_rate(format_, st, nullptr);
    // When no rate can be guessed, rate_ keeps its default. It must be settled before the next
    // line, because count_from_duration multiplies by it.
    if (fr.num > 0 && fr.den > 0) rate_ = {fr.num, fr.den};
    count_ = st->nb_frames > 0 ? st->nb_frames : count_from_duration();
    if (decoder_->width <= 0 || decoder_->height <= 0) return base::Error("the video's frames have no size");
    return {};
  }

  Rate rate() const override { return rate_; }
  long long frame_count() const override { return count_; }
  int width() const override { return decoder_->width; }
  int height() const override { return decoder_->height; }
  const char* error() const override { return error_.c_str(); }
  long long error_frame() const override { return error_frame_; }

  // Returns 1 with a frame, 0 after the last, -1 on failure; the outputs are set only for 1. The
  // samples point into grey_, so they hold until the next call that converts to grey. The size is
  // given for each frame because it may change within a stream.
  int next(const std::uint16_t*& samples, int& width, int& height) override {
    const int r = receive([this] { return convert(); });
    if (r <= 0) return r;
    samples = grey_.data();
    width = width_;
    height = height_;
    return 1;
  }

  int next_rgb(const std::uint8_t*& rgb, int& width, int& height) override {
    const int r = receive([this] { return convert_rgb(); });
    if (r <= 0) return r;
    rgb = rgb_.data();
    width = width_;
    height = height_;
    return 1;
  }

  // Decodes and checks a frame but converts nothing. It still counts as returned, so later error
  // numbers stay right, and a damaged frame fails here just as in next.
  int skip() override {
    return receive([] { return 0; });
  }

 private:
  // The stream's duration (or else the file's) at the frame rate; -1
  // when neither is given.
  long long count_from_duration() const {
    const AVStream* st = format_->streams[stream_];
    double seconds = -1;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      seconds = static_cast<double>(st->duration) * av_q2d(st->time_base);
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
      seconds = static_cast<double>(format_->duration) / AV_TIME_BASE;
    // Written as a negation so that a NaN is turned away too. Lengths above 1e7 seconds, about 115
    // days, count as unknown.
    if (!(seconds > 0) || seconds > 1e7) return -1;
    // Rounded, since durations are rarely exact: 10 seconds at 30000/1001 gives 299.7, so 300
    // frames.
    return std::llround(seconds * rate_.num / rate_.den);
  }

  // A failure of the frame being returned.
  int fail(const std::string& why) {
    error_ = why;
    // Frames are numbered from 0, so the count of frames already returned is the number of the one
    // in hand.
    error_frame_ = returned_;
    return -1;
  }
  // A failure of the packet just read or sent.
  bool stop(const std::string& why) {
    error_ = why;
    // The packet's time stamp gives the frame, or else its place among the packets sent. The
    // result is never below returned_, as earlier frames have already been handed out whole.
    error_frame_ = std::max(returned_, sent_frame_ >= 0 ? sent_frame_ : sent_ - 1);
    return false;
  }

  // The frame number a packet's time stamp shows (frames come in another
  // order than they are shown); -1 without one.
  long long frame_of(std::int64_t pts) const {
    const AVStream* st = format_->streams[stream_];
    if (pts == AV_NOPTS_VALUE) return -1;
    // Some streams do not start at 0, so the start is taken off first. With a time base of
    // 1/90000, a rate of 30000/1001 and a start of 0, a time stamp of 6006 is frame 2.
    const std::int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const AVRational frame_time = {rate_.den, rate_.num};
    return std::max<std::int64_t>(0, av_rescale_q(pts - start, st->time_base, frame_time));
  }

  // Feeds the decoder the next packet of the stream, or the end.
  bool send_packet() {
    for (;;) {
      // The end was already sent, yet the decoder asks for more input. Failing here keeps receive
      // from looping for ever.
      if (drained_) return stop("the decoder ended early");
      int r = av_read_frame(format_, packet_);
      if (r == AVERROR_EOF) {
        drained_ = true;
        // A null packet tells the decoder that the stream is over, so that it gives out the frames
        // it still holds back.
        r = avcodec_send_packet(decoder_, nullptr);
        return r >= 0 || stop("the video data is damaged (" + av_text(r) + ")");
      }
      if (r < 0) {
        ++sent_;  // the packet that could not be read
        return stop("the file is damaged (" + av_text(r) + ")");
      }
      if (packet_->stream_index != stream_) {
        // Packets of sound and other streams are dropped. Each packet read has to be unreferenced,
        // or its data would leak.
        av_packet_unref(packet_);
        continue;
      }
      ++sent_;
      sent_frame_ = frame_of(packet_->pts);
      r = avcodec_send_packet(decoder_, packet_);
      av_packet_unref(packet_);
      if (r < 0 && r != AVERROR(EAGAIN)) return stop("the video data is damaged (" + av_text(r) + ")");
      return true;
    }
  }

  // The next frame decoded and handed to `convert`: 1, 0 after the last
  // frame, -1 on failure.
  template <class Convert>
  int receive(Convert convert) {
    // Once the end is reached, further calls answer 0 without touching the decoder.
    if (ended_) return 0;
    for (;;) {
      const int r = avcodec_receive_frame(decoder_, frame_);
      if (r == 0) break;
      if (r == AVERROR_EOF) {
        ended_ = true;
        return 0;
      }
      // AVERROR(EAGAIN) means the decoder needs another packet; any other code is a real failure.
      // One frame may take several packets, hence the loop.
      if (r != AVERROR(EAGAIN)) {
        stop("the video data is damaged (" + av_text(r) + ")");
        return -1;
      }
      if (!send_packet()) return -1;
    }
    const int result = check_frame() < 0 ? -1 : convert();
    // The frame's buffers are released after the conversion, whether it worked or not; the pixels
    // have been copied out by then.
    av_frame_unref(frame_);
    if (result < 0) return -1;
    ++returned_;
    return 1;
  }

  // The decoded frame's size within the limits, its data whole.
  int check_frame() {
    const int w = frame_->width, h = frame_->height;
    if (w <= 0 || h <= 0) return fail("the frame has no pixels");
    if (static_cast<std::uint32_t>(w) > formats::kMaxPictureSide ||
        static_cast<std::uint32_t>(h) > formats::kMaxPictureSide ||
        static_cast<long long>(w) * h > formats::kMaxPicturePixels)
      return fail("the frame is too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
    if ((frame_->flags & AV_FRAME_FLAG_CORRUPT) || frame_->decode_error_flags)
      return fail("the video data is damaged (the frame decoded with errors)");
    width_ = w;
    height_ = h;
    return 0;
  }

  // A converter from the frame's format to `to`, the video's own range and
  // matrix honoured; null when there is none.
  SwsContext* converter(AVPixelFormat to) {
    const int w = frame_->width, h = frame_->height;
    const auto format = static_cast<AVPixelFormat>(frame_->format);
    // Keeps the old context while size and formats stay the same and replaces it when they change.
    // Width and height are equal on both sides, so SWS_POINT does no scaling of the picture.
    sws_ = sws_getCachedContext(sws_, w, h, format, w, h, to, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws_) return nullptr;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    // Only YUV formats with colour need a matrix and range set; grey has fewer than three
    // components.
    const bool yuv = d && !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3;
    if (yuv) {
      int* inv = nullptr;
      int* table = nullptr;
      int src_range = 0, dst_range = 0, brightness = 0, contrast = 0, saturation = 0;
      sws_getColorspaceDetails(sws_, &inv, &src_range, &table, &dst_range, &brightness, &contrast,
                               &saturation);
      // The YUVJ formats are full range by definition, even when the frame does not say so.
      const bool full = frame_->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                        format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
      const int space = frame_->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
      // The 1 after `table` asks for full-range output, so that a limited-range black of 16
      // becomes 0 and a white of 235 the top value.
      sws_setColorspaceDetails(sws_, sws_getCoefficients(space), full ? 1 : 0, table, 1, brightness, contrast,
                               saturation);
    }
    return sws_;
  }

  int no_converter() {
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame_->format));
    return fail(std::string("frames in ") + (name ? name : "this pixel format") + " cannot be converted");
  }

  // The checked frame as 16-bit grey in grey_.
  int convert() {
    const int w = width_, h = height_;
    grey_.resize(static_cast<std::size_t>(w) * h);
    const auto format = static_cast<AVPixelFormat>(frame_->format);
    if (format == AV_PIX_FMT_GRAY16) {
      // Copied row by row because linesize may include padding, while grey_ is packed.
      for (int y = 0; y < h; ++y)
        std::memcpy(grey_.data() + static_cast<std::size_t>(y) * w, frame_->data[0] + y * frame_->linesize[0],
                    static_cast<std::size_t>(w) * 2);
      return 0;
    }
    if (format == AV_PIX_FMT_GRAY8) {
      for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = frame_->data[0] + y * frame_->linesize[0];
        std::uint16_t* out = grey_.data() + static_cast<std::size_t>(y) * w;
        // 257 is 65535 / 255, so the 8-bit range fills the 16-bit one exactly: 255 becomes 65535
        // and 128 becomes 32896.
        for (int x = 0; x < w; ++x) out[x] = static_cast<std::uint16_t>(in[x] * 257);
      }
      return 0;
    }
    // Anything else through swscale: grey at 16 bits, full range.
    if (!converter(AV_PIX_FMT_GRAY16)) return no_converter();
    std::uint8_t* out[4] = {reinterpret_cast<std::uint8_t*>(grey_.data()), nullptr, nullptr, nullptr};
    int out_stride[4] = {w * 2, 0, 0, 0};
    // sws_scale returns the number of rows written, so anything but the full height is a failure.
    if (sws_scale(sws_, frame_->data, frame_->linesize, 0, h, out, out_stride) != h)
      return fail("the frame cannot be converted to grey");
    return 0;
  }

  // The checked frame as red, green, blue bytes in rgb_.
  int convert_rgb() {
    const int w = width_, h = height_;
    rgb_.resize(static_cast<std::size_t>(w) * h * 3);
    if (static_cast<AVPixelFormat>(frame_->format) == AV_PIX_FMT_RGB24) {
      for (int y = 0; y < h; ++y)
        std::memcpy(rgb_.data() + static_cast<std::size_t>(y) * w * 3,
                    frame_->data[0] + y * frame_->linesize[0], static_cast<std::size_t>(w) * 3);
      return 0;
    }
    if (!converter(AV_PIX_FMT_RGB24)) return no_converter();
    std::uint8_t* out[4] = {rgb_.data(), nullptr, nullptr, nullptr};
    int out_stride[4] = {w * 3, 0, 0, 0};
    if (sws_scale(sws_, frame_->data, frame_->linesize, 0, h, out, out_stride) != h)
      return fail("the frame cannot be converted to red, green and blue");
    return 0;
  }

  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  Memory memory_{nullptr, 0};
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* sws_ = nullptr;
  int stream_ = -1;
  Rate rate_;
  long long count_ = -1;
  // drained_: the end was sent to the decoder. ended_: the decoder has given its last frame.
  // Held-back frames come out between the two.
  bool drained_ = false, ended_ = false;
  long long sent_ = 0, returned_ = 0, error_frame_ = 0;  // packets sent, frames returned
  long long sent_frame_ = -1;                            // the frame the last packet sent shows
  int width_ = 0, height_ = 0;
  std::vector<std::uint16_t> grey_;
  std::vector<std::uint8_t> rgb_;
  std::string error_;
};

// FFmpeg's own messages would go to standard error; the reader says what
// went wrong in one line instead.
void quiet() {
  // A static's initialiser runs once even if several threads open readers together. The log level
  // holds for the whole process.
  static const bool once = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)once;
}

// Shared by both public functions: a null `data` means read from `path`. If opening fails, the
// unique_ptr destroys the half-built reader.
base::Result<std::unique_ptr<FrameReader>> open(const char* path, const std::uint8_t* data, std::size_t size,
                                                const ReaderSettings& settings) {
  quiet();
  auto reader = std::make_unique<FfmpegReader>();
  BASE_TRY(reader->open(path, data, size, settings));
  return std::unique_ptr<FrameReader>(std::move(reader));
}

}  // namespace

base::Result<std::unique_ptr<FrameReader>> open_ffmpeg_reader(const std::string& path,
                                                              const ReaderSettings& settings) {
  return open(path.c_str(), nullptr, 0, settings);
}

base::Result<std::unique_ptr<FrameReader>> open_ffmpeg_reader(const std::uint8_t* data, std::size_t size,
                                                              const ReaderSettings& settings) {
  return open(nullptr, data, size, settings);
}

}  // namespace video
