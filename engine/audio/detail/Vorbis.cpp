/*
 * Decodes Ogg Vorbis held in memory into stream facts, a whole stereo buffer, or single stereo
 * frames on demand. A VorbisStream keeps one decoded window of up to 4096 frames: Frame answers
 * from it and calls Fill when the index lies outside. stb_vorbis reads the bytes in place, so the
 * vector given to a stream must outlive it.
 */
#include "engine/audio/detail/Vorbis.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
// stb_vorbis is a single C file; its implementation lives in this translation unit only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#include <stb_vorbis.h>
#pragma GCC diagnostic pop

#include <algorithm>

namespace Engine::detail {

bool ProbeVorbis(const std::vector<unsigned char>& bytes, VorbisInfo& out) {
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, nullptr);
  if (!v) return false;
  stb_vorbis_info info = stb_vorbis_get_info(v);
  out.frequency = static_cast<int>(info.sample_rate);
  out.channels = info.channels;
  out.frames = stb_vorbis_stream_length_in_samples(v);
  stb_vorbis_close(v);
  return out.frequency > 0;
}

bool DecodeVorbis(const std::vector<unsigned char>& bytes, std::vector<int16_t>& stereo) {
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, nullptr);
  if (!v) return false;
  stereo.clear();
  short block[4096 * 2];
  for (;;) {
    // The size argument counts shorts while the result counts frames, so a full block returns 4096
    // and appends 8192 values. Asking for 2 channels makes stb_vorbis mix other layouts to stereo.
    int n = stb_vorbis_get_samples_short_interleaved(v, 2, block, 4096 * 2);
    if (n <= 0) break;
    stereo.insert(stereo.end(), block, block + n * 2);
  }
  stb_vorbis_close(v);
  return true;
}

VorbisStream::VorbisStream(const std::vector<unsigned char>& bytes) {
  int err = 0;
  handle_ = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, nullptr);
  buf_.resize(4096 * 2);
}

VorbisStream::~VorbisStream() {
  if (handle_) stb_vorbis_close(static_cast<stb_vorbis*>(handle_));
}

void VorbisStream::Fill(int64_t from) {
  auto* v = static_cast<stb_vorbis*>(handle_);
  // Sequential reads continue; anything else seeks.
  if (from != bufStart_ + bufFrames_) stb_vorbis_seek(v, static_cast<unsigned>(std::max<int64_t>(from, 0)));
  bufStart_ = from;
  bufFrames_ = stb_vorbis_get_samples_short_interleaved(v, 2, buf_.data(), static_cast<int>(buf_.size()));
  if (bufFrames_ < 0) bufFrames_ = 0;
}

void VorbisStream::Frame(int64_t index, float& l, float& r) {
  l = r = 0;
  if (!handle_ || index < 0) return;
  // With bufStart_ 4096 and bufFrames_ 4096 the window holds 4096 to 8191; asking for 8192 refills
  // without a seek.
  if (index < bufStart_ || index >= bufStart_ + bufFrames_) Fill(index);
  // Still outside after a refill means nothing was decoded there, so the zeros set above stand.
  if (index < bufStart_ || index >= bufStart_ + bufFrames_) return;
  size_t k = static_cast<size_t>(index - bufStart_) * 2;
  l = buf_[k] / 32768.f;
  r = buf_[k + 1] / 32768.f;
}

}  // namespace Engine::detail
