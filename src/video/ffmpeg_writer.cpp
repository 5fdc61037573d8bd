/*
 * Encodes grey or RGB frames into an MP4, Matroska or WebM file. Opening sets up muxer, encoder,
 * output file and pixel converter in that order, as each step uses results of the one before. Each
 * frame is then converted into one reused picture, numbered and sent to the encoder, and the
 * packets that come out are written at once. The file is complete only after finish, which draws
 * out the encoder's last packets and writes the trailer.
 */
#include "video/ffmpeg_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <string>
#include <thread>

#include "video/writer_base.h"

namespace video {

namespace {

constexpr unsigned kEncoderThreads = 6;

std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// One AVFrame and one AVPacket serve the whole run. Each error goes through the base class's fail,
// and finish does nothing more once failed() holds.
class FfmpegWriter : public WriterBase {
 public:
  // Frees what open managed to create. After finish the file is already closed and pb is null, so
  // closing again does nothing; without finish the file is closed with no trailer.
  ~FfmpegWriter() override {
    sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&encoder_);
    if (format_) {
      avio_closep(&format_->pb);
      avformat_free_context(format_);
    }
  }

  base::Result<> open(const WriterSettings& s) {
    settings_ = s;
    const bool vp9 = s.container == Container::kWebm;
    const char* muxer = s.container == Container::kMp4 ? "mp4" : vp9 ? "webm" : "matroska";
    int r = avformat_alloc_output_context2(&format_, nullptr, muxer, s.path);
    if (r < 0 || !format_)
      return base::Error("the " + std::string(muxer) + " writer is missing (" + av_text(r) + ")");
    const char* name = vp9 ? "libvpx-vp9" : "libx264";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
      return base::Error(std::string("the ") + name + " encoder is missing from FFmpeg's libraries");
    AVStream* stream = avformat_new_stream(format_, nullptr);
    encoder_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!stream || !encoder_ || !frame_ || !packet_) return base::Error("out of memory");
    encoder_->width = s.width;
    encoder_->height = s.height;
    // One tick is one frame, so the time base is the rate turned over: 30000/1001 frames a second
    // gives ticks of 1001/30000 s, and time stamps are simply 0, 1, 2.
    encoder_->time_base = {s.rate.den, s.rate.num};
    encoder_->framerate = {s.rate.num, s.rate.den};
    // Colour dots lose their 3D when the chroma is halved: whole chroma
    // for them, the common 4:2:0 for grey.
    // (4:2:0 also needs even sides.)
    const bool whole_chroma = s.colour || s.width % 2 != 0 || s.height % 2 != 0;
    // A grey video 641 wide gets 4:4:4 because of its odd side; at 640 x 480 it gets 4:2:0.
    encoder_->pix_fmt = whole_chroma ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
    // These four only label the stream. The converter set up below must produce the same limited
    // range and BT.709 matrix, or players show wrong levels and colours.
    encoder_->color_range = AVCOL_RANGE_MPEG;
    encoder_->colorspace = AVCOL_SPC_BT709;
    encoder_->color_primaries = AVCOL_PRI_BT709;
    encoder_->color_trc = AVCOL_TRC_BT709;
    // The encoder's threads each hold frames of their own: a few are as
    // fast here (the stereograms are rendered on the other cores) and keep
    // the memory to a few frames.
    encoder_->thread_count =
        static_cast<int>(std::min(kEncoderThreads, std::max(1u, std::thread::hardware_concurrency())));
    // Such containers keep the codec's headers in the file header instead of in the packets. The
    // flag has to be set before the encoder is opened.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // A negative quality selects the codec's default; 0 is a real setting and is passed on.
    const int quality = s.quality >= 0 ? s.quality : vp9 ? kDefaultVp9Quality : kDefaultH264Quality;
    const std::string crf = std::to_string(quality);
    if (vp9) {
      encoder_->bit_rate = 0;  // constant quality alone
      av_opt_set(encoder_->priv_data, "crf", crf.c_str(), 0);
      av_opt_set(encoder_->priv_data, "deadline", "good", 0);
      av_opt_set(encoder_->priv_data, "cpu-used", "4", 0);
      av_opt_set(encoder_->priv_data, "row-mt", "1", 0);
    } else {
      av_opt_set(encoder_->priv_data, "crf", crf.c_str(), 0);
      av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
    }
    if ((r = avcodec_open2(encoder_, codec, nullptr)) < 0)
      return base::Error(std::string("the ") + name + " encoder refused the settings (" + av_text(r) + ")");
    // Must come after avcodec_open2, because opening the encoder creates the header data that is
    // copied here.
    if ((r = avcodec_parameters_from_context(stream->codecpar, encoder_)) < 0)
      return base::Error("out of memory");
    // Only a wish: avformat_write_header may choose another time base, which is why send rescales
    // each packet.
    stream->time_base = encoder_->time_base;
    stream->avg_frame_rate = encoder_->framerate;
    if ((r = avio_open(&format_->pb, s.path, AVIO_FLAG_WRITE)) < 0)
      return base::Error(std::string(s.path) + ": cannot write there (" + av_text(r) + ")");
    AVDictionary* options = nullptr;
    // Moves the MP4 index to the front when the trailer is written, so playback can begin before
    // the whole file has arrived.
    if (s.container == Container::kMp4) av_dict_set(&options, "movflags", "+faststart", 0);
    r = avformat_write_header(format_, &options);
    // The muxer leaves options it did not use in the dictionary, so it is freed here on success
    // and failure alike.
    av_dict_free(&options);
    if (r < 0) return base::Error("the file header cannot be written (" + av_text(r) + ")");
    frame_->format = encoder_->pix_fmt;
    frame_->width = s.width;
    frame_->height = s.height;
    frame_->color_range = encoder_->color_range;
    frame_->colorspace = encoder_->colorspace;
    if ((r = av_frame_get_buffer(frame_, 0)) < 0) return base::Error("out of memory");
    const AVPixelFormat in = s.channels == 1 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_RGB24;
    sws_ = sws_getContext(s.width, s.height, in, s.width, s.height, encoder_->pix_fmt, SWS_POINT, nullptr,
                          nullptr, nullptr);
    if (!sws_) return base::Error("the frames cannot be converted for the encoder");
    int* inv = nullptr;
    int* table = nullptr;
    int src_range = 0, dst_range = 0, brightness = 0, contrast = 0, saturation = 0;
    sws_getColorspaceDetails(sws_, &inv, &src_range, &table, &dst_range, &brightness, &contrast, &saturation);
    // Full-range input (1) to limited-range output (0) with the BT.709 matrix: white at 255 is
    // stored as luma 235.
    sws_setColorspaceDetails(sws_, inv, 1, sws_getCoefficients(SWS_CS_ITU709), 0, brightness, contrast,
                             saturation);
    return {};
  }

  bool write_frame(const std::uint8_t* pixels, long stride) override {
    // The encoder may still hold a reference to the last picture. This call then gives the frame a
    // new buffer, so that the pixels waiting to be encoded are not overwritten.
    int r = av_frame_make_writable(frame_);
    if (r < 0) return fail("out of memory");
    const std::uint8_t* in[4] = {pixels, nullptr, nullptr, nullptr};
    const int in_stride[4] = {static_cast<int>(stride), 0, 0, 0};
    sws_scale(sws_, in, in_stride, 0, settings_.height, frame_->data, frame_->linesize);
    frame_->pts = next_pts_++;
    return send(frame_);
  }

  bool finish() override {
    // A null frame flushes the encoder. This must precede the trailer, or the frames it still
    // holds would be missing.
    if (failed() || !send(nullptr)) return false;
    int r = av_write_trailer(format_);
    if (r < 0) return fail("the file cannot be completed (" + av_text(r) + ")");
    // Closing writes out what is still buffered, so a full disk may show only here; the result has
    // to be checked.
    if ((r = avio_closep(&format_->pb)) < 0) return fail("writing failed (" + av_text(r) + ")");
    return true;
  }

 private:
  // Encodes a frame (null: the end) and writes the packets that are ready.
  bool send(AVFrame* frame) {
    // Each call takes out all waiting packets, so the encoder has room for the next frame.
    int r = avcodec_send_frame(encoder_, frame);
    if (r < 0) return fail("the encoder failed (" + av_text(r) + ")");
    for (;;) {
      r = avcodec_receive_packet(encoder_, packet_);
      // AVERROR(EAGAIN): the encoder wants another frame first, which is normal, as it looks
      // ahead. AVERROR_EOF: the flush is complete.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return fail("the encoder failed (" + av_text(r) + ")");
      // From encoder ticks to the muxer's: frame 3 at 30 frames a second becomes 100 if the stream
      // counts milliseconds.
      av_packet_rescale_ts(packet_, encoder_->time_base, format_->streams[0]->time_base);
      packet_->stream_index = 0;
      // Takes over the packet's data and leaves the packet blank, so it needs no unref before it
      // is used again.
      r = av_interleaved_write_frame(format_, packet_);
      if (r < 0) return fail("writing failed (" + av_text(r) + ")");
    }
  }

  WriterSettings settings_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  std::int64_t next_pts_ = 0;
};

}  // namespace

base::Result<std::unique_ptr<FrameWriter>> open_ffmpeg_writer(const WriterSettings& settings) {
  av_log_set_level(AV_LOG_QUIET);
  auto writer = std::make_unique<FfmpegWriter>();
  BASE_TRY(writer->open(settings));
  return std::unique_ptr<FrameWriter>(std::move(writer));
}

}  // namespace video
