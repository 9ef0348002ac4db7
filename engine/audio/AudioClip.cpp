/*
 * Loads WAV and Ogg Vorbis files into clips, or wraps samples made in code. Load picks the decoder
 * by file suffix. The clip then holds 16-bit stereo samples in pcm_ or, for streamed Ogg, the
 * file's bytes in encoded_. A frame is a left and right pair, so a decoded clip has half as many
 * frames as samples.
 */
#include "engine/audio/AudioClip.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/audio/detail/Vorbis.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

// Folders are cut off before the extension, so a dot in a folder name does no harm: "a.b/hit.wav"
// gives "hit".
std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = n.find_last_of('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

// Only the characters of s are lowered, so the suffix must be given in lower case: "HIT.WAV"
// matches ".wav".
bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

// Any WAV SDL reads, converted to 16-bit stereo at its own rate.
bool DecodeWav(const std::string& path, std::vector<int16_t>& out, int& freq) {
  SDL_AudioSpec wavFormat;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(path.c_str(), &wavFormat, &buf, &len)) return false;
  SDL_AudioCVT cvt;
  // The rate is the same on both sides, so only sample format and channel count change. The result
  // is negative on error, 0 when nothing needs converting and 1 when SDL_ConvertAudio must run.
  int rc = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, 2, wavFormat.freq);
  if (rc < 0) {
    SDL_FreeWAV(buf);
    return false;
  }
  // SDL converts in place, so the buffer needs room for the largest stage, len * len_mult bytes,
  // not just the input.
  std::vector<Uint8> work(static_cast<size_t>(len) * std::max(cvt.len_mult, 1));
  std::memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(len);
  if (rc > 0 && SDL_ConvertAudio(&cvt) != 0) return false;
  // len_cvt is filled in by the conversion; without one the loaded length stands.
  size_t bytes = rc > 0 ? static_cast<size_t>(cvt.len_cvt) : len;
  out.resize(bytes / 2);
  std::memcpy(out.data(), work.data(), out.size() * 2);
  // A lone last sample is dropped so that the data stays whole left and right pairs.
  if (out.size() % 2) out.pop_back();
  freq = wavFormat.freq;
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, AudioClipLoadType type) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = BaseName(path);
  clip->loadType_ = type;
  if (EndsWith(path, ".wav")) {
    // WAV is cheap to hold whole; streaming only matters for compressed music.
    clip->loadType_ = AudioClipLoadType::DecompressOnLoad;
    if (!DecodeWav(path, clip->pcm_, clip->frequency_)) {
      Log::Error("AudioClip: cannot read \"{}\": {}", path, SDL_GetError());
      return nullptr;
    }
    clip->frames_ = static_cast<int64_t>(clip->pcm_.size() / 2);
    return clip;
  }
  if (EndsWith(path, ".ogg")) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Log::Error("AudioClip: cannot open \"{}\"", path);
      return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    detail::VorbisInfo info;
    if (!detail::ProbeVorbis(bytes, info)) {
      Log::Error("AudioClip: \"{}\" is not an Ogg Vorbis file", path);
      return nullptr;
    }
    clip->frequency_ = info.frequency;
    // The probed count stays for streaming clips; a decoded clip replaces it below with the number
    // of frames it really got.
    clip->frames_ = info.frames;
    if (type == AudioClipLoadType::Streaming) {
      clip->encoded_ = std::move(bytes);
    } else if (!detail::DecodeVorbis(bytes, clip->pcm_)) {
      Log::Error("AudioClip: cannot decode \"{}\"", path);
      return nullptr;
    } else {
      clip->frames_ = static_cast<int64_t>(clip->pcm_.size() / 2);
    }
    return clip;
  }
  Log::Error("AudioClip: \"{}\" is neither .wav nor .ogg", path);
  return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> stereo, int frequency) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  if (stereo.size() % 2) stereo.pop_back();
  clip->pcm_ = std::move(stereo);
  // Keeps the rate above zero, since the audio system divides by it to turn positions into
  // seconds.
  clip->frequency_ = frequency > 0 ? frequency : 44100;
  clip->frames_ = static_cast<int64_t>(clip->pcm_.size() / 2);
  return clip;
}

}  // namespace Engine
