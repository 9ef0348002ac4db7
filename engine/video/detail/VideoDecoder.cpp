/*
 * Reads a video file one frame at a time and converts frames to RGBA on request. Open sets up the
 * container, the codec and the reusable frame and packet; Next then alternates between taking
 * finished frames from the codec and feeding it packets until a frame appears or the stream ends.
 * Rewind makes Next usable again after the end. When FFmpeg is not compiled in, Open logs an error
 * and returns null.
 */
#include "engine/video/detail/VideoDecoder.h"

#include "engine/core/Log.h"

#ifdef BRAWLER_HAVE_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#endif

namespace Engine::detail {

#ifdef BRAWLER_HAVE_FFMPEG
struct VideoDecoder::Impl {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  double timeBase = 0;
  bool flushed = false;
  // Each pointer is checked because Open can return at any step, leaving the later ones null.
  // Destroying the half-built decoder is what releases the earlier ones.
  ~Impl() {
    if (sws) sws_freeContext(sws);
    if (frame) av_frame_free(&frame);
    if (packet) av_packet_free(&packet);
    if (codec) avcodec_free_context(&codec);
    if (fmt) avformat_close_input(&fmt);
  }
};

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path) {
  std::unique_ptr<VideoDecoder> d(new VideoDecoder());
  d->impl_ = std::make_unique<Impl>();
  Impl& m = *d->impl_;
  if (avformat_open_input(&m.fmt, path.c_str(), nullptr, nullptr) < 0) {
    Log::Error("Video: cannot open \"{}\"", path);
    return nullptr;
  }
  if (avformat_find_stream_info(m.fmt, nullptr) < 0) {
    Log::Error("Video: \"{}\" has no readable streams", path);
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  // This call also picks the decoder, so a video stream in a format with no decoder available
  // fails here too.
  m.stream = av_find_best_stream(m.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (m.stream < 0 || !codec) {
    Log::Error("Video: \"{}\" has no video stream we can decode", path);
    return nullptr;
  }
  AVStream* st = m.fmt->streams[m.stream];
  m.codec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(m.codec, st->codecpar);
  if (avcodec_open2(m.codec, codec, nullptr) < 0) {
    Log::Error("Video: cannot start the decoder for \"{}\"", path);
    return nullptr;
  }
  d->width_ = m.codec->width;
  d->height_ = m.codec->height;
  // The size sets the RGBA buffer, four bytes a pixel; at the limit of 8192 by 8192 that is 256
  // MiB.
  if (d->width_ <= 0 || d->height_ <= 0 || d->width_ > 8192 || d->height_ > 8192) {
    Log::Error("Video: \"{}\" has a bad frame size", path);
    return nullptr;
  }
  m.timeBase = av_q2d(st->time_base);
  AVRational rate = av_guess_frame_rate(m.fmt, st, nullptr);
  // When no rate can be guessed, the default of 25 from the header stays.
  if (rate.num > 0 && rate.den > 0) d->frameRate_ = av_q2d(rate);
  // The stream's duration counts in its own time base: 900000 units of 1/90000 s make 10 s. The
  // container's duration, used as the fallback, counts in AV_TIME_BASE units.
  if (st->duration > 0) d->duration_ = st->duration * m.timeBase;
  else if (m.fmt->duration > 0) d->duration_ = m.fmt->duration / static_cast<double>(AV_TIME_BASE);
  m.frame = av_frame_alloc();
  m.packet = av_packet_alloc();
  return d;
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Next(bool convert, std::vector<uint8_t>& rgba, double& pts) {
  Impl& m = *impl_;
  for (;;) {
    // Frames are asked for before packets are fed, since one packet may release several frames or
    // none. EAGAIN means the codec needs more input; other errors end the clip as far as the
    // caller can tell.
    int r = avcodec_receive_frame(m.codec, m.frame);
    if (r == 0) {
      int64_t t = m.frame->best_effort_timestamp != AV_NOPTS_VALUE ? m.frame->best_effort_timestamp : m.frame->pts;
      // A frame without any timestamp reports time 0.
      pts = t != AV_NOPTS_VALUE ? t * m.timeBase : 0.0;
      if (convert) {
        // The scaler is reused until the frame's size or format changes. Output always has the
        // size found by Open, so a change of resolution inside the stream does not alter the
        // buffer size.
        m.sws = sws_getCachedContext(m.sws, m.frame->width, m.frame->height, static_cast<AVPixelFormat>(m.frame->format),
                                     width_, height_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        rgba.resize(static_cast<size_t>(width_) * height_ * 4);
        uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
        int stride[4] = {width_ * 4, 0, 0, 0};
        if (m.sws) sws_scale(m.sws, m.frame->data, m.frame->linesize, 0, m.frame->height, dst, stride);
      }
      av_frame_unref(m.frame);
      return true;
    }
    if (r == AVERROR_EOF) return false;
    if (r != AVERROR(EAGAIN)) return false;
    // After the flush there are no packets left to feed, so waiting for more input would loop
    // forever.
    if (m.flushed) return false;
    // Feed the decoder the next packet of our stream; at the end, flush it.
    for (;;) {
      int rr = av_read_frame(m.fmt, m.packet);
      if (rr < 0) {
        // A null packet starts draining: frames the codec still holds back come out of later
        // receive calls before it reports the end.
        avcodec_send_packet(m.codec, nullptr);
        m.flushed = true;
        break;
      }
      // Packets of other streams, such as audio, are released and passed over until one of ours
      // has been sent.
      bool ours = m.packet->stream_index == m.stream;
      if (ours) avcodec_send_packet(m.codec, m.packet);
      av_packet_unref(m.packet);
      if (ours) break;
    }
  }
}

bool VideoDecoder::Rewind() {
  Impl& m = *impl_;
  if (av_seek_frame(m.fmt, m.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
  // Seeking moves only the file position. The codec must also drop its old frames, and once
  // drained it accepts no packets until its buffers are flushed.
  avcodec_flush_buffers(m.codec);
  m.flushed = false;
  return true;
}

#else
// An empty but complete type, which the unique_ptr in the header needs for its destructor. Open
// never returns an object in this build, so Next and Rewind exist only to satisfy the linker.
struct VideoDecoder::Impl {};
std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path) {
  Log::Error("Video: built without FFmpeg; cannot play \"{}\"", path);
  return nullptr;
}
VideoDecoder::~VideoDecoder() = default;
bool VideoDecoder::Next(bool, std::vector<uint8_t>&, double&) { return false; }
bool VideoDecoder::Rewind() { return false; }
#endif

}  // namespace Engine::detail
