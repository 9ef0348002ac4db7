// Writes the short placeholder splash clip (MPEG-4 video in an .mp4) with FFmpeg's libraries:
// three coloured thirds (red, green, blue) with a white bar sweeping across. Built and run by
// tools/gen-placeholder-media.sh; the clip is committed so builds never need this.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}
#include <cstdio>

// Draws 36 frames straight into YUV planes, encodes them as MPEG-4 and muxes them into the file,
// 1.5 seconds at 24 fps. The thirds are thirds of the running time: the whole picture has one
// colour, then the next. As each frame is drawn, drain sends it to the encoder and writes the
// packets that are ready. The checked set-up steps return 1 to 5, one code for each.
int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "splash.mp4";
  const int w = 160, h = 96, fps = 24, frames = 36;
  AVFormatContext* fmt = nullptr;
  // With no format name given, the container is guessed from the extension of out.
  if (avformat_alloc_output_context2(&fmt, nullptr, nullptr, out) < 0) return 1;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return 2;
  AVStream* st = avformat_new_stream(fmt, nullptr);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = w, c->height = h, c->time_base = {1, fps}, c->framerate = {fps, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P, c->gop_size = 12, c->bit_rate = 400000;
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0) return 3;
  avcodec_parameters_from_context(st->codecpar, c);
  st->time_base = c->time_base;
  // Formats flagged AVFMT_NOFILE do their own output and must not be given a file; the same test
  // guards the close at the end.
  if (!(fmt->oformat->flags & AVFMT_NOFILE) && avio_open(&fmt->pb, out, AVIO_FLAG_WRITE) < 0) return 4;
  if (avformat_write_header(fmt, nullptr) < 0) return 5;
  AVFrame* f = av_frame_alloc();
  f->format = c->pix_fmt, f->width = w, f->height = h;
  av_frame_get_buffer(f, 0);
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&](AVFrame* in) {
    avcodec_send_frame(c, in);
    while (avcodec_receive_packet(c, pkt) == 0) {
      av_packet_rescale_ts(pkt, c->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(fmt, pkt);
    }
  };
  // BT.601 limited-range YUV of the thirds' colours.
  const int Y[3] = {81, 145, 41}, U[3] = {90, 54, 240}, V[3] = {240, 34, 110};
  for (int i = 0; i < frames; ++i) {
    av_frame_make_writable(f);
    // Integer division: frames 0 to 11 give 0, 12 to 23 give 1, 24 to 35 give 2.
    int third = i * 3 / frames;
    // Left edge of the bar. The last frame gives 35 * 160 / 36 = 155, so only 5 of the bar's 8
    // columns are still inside the picture.
    int bar = (i * w) / frames;
    // Rows may be padded, so they are stepped by linesize, not by w.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f->data[0][y * f->linesize[0] + x] = (x >= bar && x < bar + 8 && y < 16) ? 235 : Y[third];
    // In YUV420P one chroma sample covers 2x2 pixels, so x and y are doubled before the bar test.
    // 128 is neutral chroma, which together with luma 235 makes the bar white.
    for (int y = 0; y < h / 2; ++y)
      for (int x = 0; x < w / 2; ++x) {
        bool inBar = x * 2 >= bar && x * 2 < bar + 8 && y * 2 < 16;
        f->data[1][y * f->linesize[1] + x] = inBar ? 128 : U[third];
        f->data[2][y * f->linesize[2] + x] = inBar ? 128 : V[third];
      }
    // One tick of the 1/fps time base is one frame, so the index serves as the timestamp.
    f->pts = i;
    drain(f);
  }
  // A null frame tells the encoder that input has ended and brings out the packets it still holds;
  // this must come before the trailer.
  drain(nullptr);
  av_write_trailer(fmt);
  if (!(fmt->oformat->flags & AVFMT_NOFILE)) avio_closep(&fmt->pb);
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&c);
  avformat_free_context(fmt);
  std::printf("wrote %s (%d frames, %dx%d, %d fps)\n", out, frames, w, h, fps);
  return 0;
}
