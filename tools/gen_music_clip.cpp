// Writes the placeholder music loop (Ogg Vorbis, one second of a soft two-note chord) with
// FFmpeg's libraries. Built and run by tools/gen-placeholder-media.sh; the file is committed.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}
#include <cmath>
#include <cstdio>

// Computes one sine tone per channel, encodes the samples with libvorbis and muxes the packets
// into an Ogg file. The order of set-up matters: the encoder is opened before its parameters are
// copied to the stream, and the header is written before the first packet. Frames then pass
// through drain one by one, and a flush and the trailer finish the file. The checked set-up steps
// return 1 to 5, so the exit code tells which one failed.
int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "loop.ogg";
  const int rate = 44100;
  const double seconds = 1.0;
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, "ogg", out) < 0) return 1;
  const AVCodec* codec = avcodec_find_encoder_by_name("libvorbis");
  if (!codec) return 2;
  AVStream* st = avformat_new_stream(fmt, nullptr);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = rate;
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&c->ch_layout, 2);
  c->bit_rate = 96000;
  c->time_base = {1, rate};
  // Must be set before avcodec_open2, which is when the encoder decides where its headers go.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0) return 3;
  avcodec_parameters_from_context(st->codecpar, c);
  st->time_base = c->time_base;
  if (avio_open(&fmt->pb, out, AVIO_FLAG_WRITE) < 0) return 4;
  if (avformat_write_header(fmt, nullptr) < 0) return 5;
  AVFrame* f = av_frame_alloc();
  f->format = c->sample_fmt;
  av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
  // A frame_size of 0 means the encoder sets no fixed size, so 1024 is used.
  f->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
  av_frame_get_buffer(f, 0);
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&](AVFrame* in) {
    avcodec_send_frame(c, in);
    while (avcodec_receive_packet(c, pkt) == 0) {
      // The muxer may change the stream's time base when it writes the header, so timestamps are
      // converted from the encoder's.
      av_packet_rescale_ts(pkt, c->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(fmt, pkt);
    }
  };
  const int total = static_cast<int>(rate * seconds);
  for (int done = 0; done < total; done += f->nb_samples) {
    // The encoder may still hold a reference to the last frame's buffer.
    av_frame_make_writable(f);
    int n = std::min(f->nb_samples, total - done);
    // Shortens the last frame: with 1024 samples a frame, 43 frames cover 44032 and the last holds
    // 68. The loop step adds this same value, so done ends exactly on total.
    f->nb_samples = n;
    auto* l = reinterpret_cast<float*>(f->data[0]);
    auto* r = reinterpret_cast<float*>(f->data[1]);
    for (int i = 0; i < n; ++i) {
      double t = (done + i) / static_cast<double>(rate);
      // Time counts from the start of the clip, so the waves run on across frames. Both tones fit
      // whole cycles into one second, which lets the loop repeat without a jump.
      l[i] = static_cast<float>(0.25 * std::sin(2 * M_PI * 220 * t));
      r[i] = static_cast<float>(0.25 * std::sin(2 * M_PI * 330 * t));
    }
    f->pts = done;
    drain(f);
  }
  drain(nullptr);
  av_write_trailer(fmt);
  avio_closep(&fmt->pb);
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&c);
  avformat_free_context(fmt);
  std::printf("wrote %s (%.1f s, %d Hz stereo)\n", out, seconds, rate);
  return 0;
}
