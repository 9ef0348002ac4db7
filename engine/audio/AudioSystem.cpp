/*
 * Keeps the playing voices and mixes them into the sound device's output. Game code starts, stops
 * and refreshes voices while SDL_mixer's audio thread reaches Mix through PostMix, so mutex_
 * guards the voice list. RefreshVoices copies each source's settings into its voices, which lets
 * Mix work without reading the sources. Positions move in Mix while a device is open, and in
 * EarlyUpdate otherwise.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/detail/Vorbis.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace Engine {
namespace {

// SDL_mixer calls this on its audio thread after its own (unused) channels.
void PostMix(void* udata, Uint8* stream, int len) {
  auto* self = static_cast<AudioSystem*>(udata);
  // A frame is four bytes, two 16-bit samples; OpenDevice turns down other formats.
  int frames = len / 4;
  // Kept between calls so its memory is reused rather than allocated in each callback.
  static thread_local std::vector<float> acc;
  acc.assign(static_cast<size_t>(frames) * 2, 0.f);
  int freq = 44100, channels = 2;
  Uint16 fmt = AUDIO_S16SYS;
  Mix_QuerySpec(&freq, &fmt, &channels);
  self->Mix(acc.data(), frames, freq);
  auto* out = reinterpret_cast<int16_t*>(stream);
  // Adds the voices to what the stream already holds. The sum is clamped before it becomes 16-bit,
  // so 0.8 + 0.5 gives full scale instead of overflowing.
  for (size_t i = 0; i < acc.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(out[i] / 32768.f + acc[i], -1.f, 1.f) * 32767.f);
}

}  // namespace

AudioSystem::AudioSystem() = default;

// The callback uses the mutex and the voices, so it must be unhooked before the members are
// destroyed.
AudioSystem::~AudioSystem() { CloseDevice(); }

AudioSystem& AudioSystem::Of(World& world) {
  if (auto* a = world.GetSystem<AudioSystem>()) return *a;
  return *world.AddSystem<AudioSystem>();
}

bool AudioSystem::OpenDevice() {
  if (deviceOpen_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning("Audio: no sound device ({}); playing silently", SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning("Audio: cannot open the sound device ({}); playing silently", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int freq = 44100, channels = 2;
  Uint16 fmt = AUDIO_S16SYS;
  Mix_QuerySpec(&freq, &fmt, &channels);
  // The device may open with a format other than the one asked for, and PostMix can only write
  // 16-bit stereo.
  if (fmt != AUDIO_S16SYS || channels != 2) {
    Log::Warning("Audio: device format not 16-bit stereo; playing silently");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  deviceRate_ = freq;
  deviceOpen_ = true;
  // From here on the audio thread may call Mix at any moment.
  Mix_SetPostMix(PostMix, this);
  Log::Info("Audio: {} Hz stereo through {}", freq, SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
  return true;
}

void AudioSystem::CloseDevice() {
  if (!deviceOpen_) return;
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  deviceOpen_ = false;
}

// Takes no lock itself: callers hold mutex_, which is not recursive, so locking again here would
// deadlock.
AudioSystem::Voice* AudioSystem::Find(int id) {
  for (auto& v : voices_)
    if (v->id == id) return v.get();
  return nullptr;
}
const AudioSystem::Voice* AudioSystem::Find(int id) const {
  for (auto& v : voices_)
    if (v->id == id) return v.get();
  return nullptr;
}

int AudioSystem::StartVoice(AudioSource* owner, std::shared_ptr<AudioClip> clip, double startSeconds, bool oneShot,
                            float scale) {
  // 0 means no voice; real ids count up from 1.
  if (!clip) return 0;
  auto v = std::make_unique<Voice>();
  v->id = nextId_++;
  v->owner = owner;
  v->oneShot = oneShot;
  v->scale = scale;
  // Seconds become clip frames: 1.5 s at 44100 Hz is frame 66150.
  v->pos = std::clamp(startSeconds * clip->frequency(), 0.0, static_cast<double>(clip->samples()));
  // Must run before the clip is moved into the voice below. Each streaming voice gets a decoder of
  // its own.
  if (clip->loadType() == AudioClipLoadType::Streaming) v->stream = std::make_unique<detail::VorbisStream>(clip->encoded());
  v->clip = std::move(clip);
  int id = v->id;
  // The voice is complete before the lock is taken, so the audio thread waits only for the push.
  std::lock_guard l(mutex_);
  voices_.push_back(std::move(v));
  return id;
}

void AudioSystem::StopVoice(int id) {
  std::lock_guard l(mutex_);
  std::erase_if(voices_, [&](auto& v) { return v->id == id; });
}

void AudioSystem::SetPaused(int id, bool paused) {
  std::lock_guard l(mutex_);
  if (Voice* v = Find(id)) v->paused = paused;
}

bool AudioSystem::IsFinished(int id) const {
  std::lock_guard l(mutex_);
  const Voice* v = Find(id);
  // An unknown id counts as finished, which covers 0, stopped voices and one-shots already
  // dropped.
  return !v || v->finished;
}

double AudioSystem::VoiceTime(int id) const {
  std::lock_guard l(mutex_);
  const Voice* v = Find(id);
  return v && v->clip ? v->pos / v->clip->frequency() : 0.0;
}

void AudioSystem::SetVoiceTime(int id, double seconds) {
  std::lock_guard l(mutex_);
  if (Voice* v = Find(id); v && v->clip)
    v->pos = std::clamp(seconds * v->clip->frequency(), 0.0, static_cast<double>(v->clip->samples()));
}

int AudioSystem::playingVoices() const {
  std::lock_guard l(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](auto& v) { return !v->finished && !v->paused; }));
}

void AudioSystem::RefreshVoices() {
  std::lock_guard l(mutex_);
  for (auto& v : voices_) {
    AudioSource* s = v->owner.Get();
    if (!s) {
      v->finished = true;
      continue;
    }
    AudioMixerGroup* g = s->outputAudioMixerGroup ? s->outputAudioMixerGroup : mixer_.master();
    // Volume 0.5, scale 0.8 and a group gain of 0.5 give 0.2. Only the source's volume is clamped,
    // not the scale.
    v->gain = s->mute ? 0.f : std::clamp(s->volume, 0.f, 1.f) * v->scale * g->EffectiveVolume();
    v->pitch = std::max(s->pitch, 0.f);
    // One-shots end after one pass even when their source loops.
    v->loop = s->loop && !v->oneShot;
  }
}

void AudioSystem::Advance(Voice& v, double frames) {
  v.pos += frames;
  double len = static_cast<double>(v.clip->samples());
  if (v.pos < len) return;
  // Wrapping keeps the overshoot, so a loop holds its timing: position 1005 in a clip of 1000
  // frames goes on at 5. Without looping the position rests at the end.
  if (v.loop && len > 0) v.pos = std::fmod(v.pos, len);
  else v.pos = len, v.finished = true;
}

void AudioSystem::EarlyUpdate(World& world) {
  // Locks mutex_ itself, so it has to finish before the block below takes the same lock.
  RefreshVoices();
  {
    std::lock_guard l(mutex_);
    if (!deviceOpen_) {
      // No device pulls samples, so time moves with the frame clock.
      double dt = world.time().unscaledDeltaTime;
      // A frame of 0.02 s moves a 44100 Hz clip at pitch 2 by 1764 clip frames.
      for (auto& v : voices_)
        if (!v->finished && !v->paused) Advance(*v, dt * v->clip->frequency() * v->pitch);
    }
    // Finished one-shots and voices of destroyed sources are dropped; a source's own voice stays
    // until the source asks, so it can read that it ended.
    std::erase_if(voices_, [](auto& v) { return v->finished && (v->oneShot || !v->owner.Get()); });
  }
}

void AudioSystem::Mix(float* out, int frames, int deviceRate) {
  std::lock_guard l(mutex_);
  for (auto& vp : voices_) {
    Voice& v = *vp;
    // Silent voices are not mixed but still advance, so a muted sound is at the right place when
    // it is heard again. An empty clip finishes at its first Advance, even when looping.
    if (v.finished || v.paused || v.gain <= 0.f || !v.clip || v.clip->samples() == 0) {
      if (!v.finished && !v.paused && v.clip) Advance(v, static_cast<double>(frames) * v.clip->frequency() / deviceRate * v.pitch);
      continue;
    }
    // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz device steps by 0.5 at pitch 1,
    // so every other output frame is blended halfway between two clip frames.
    double step = static_cast<double>(v.clip->frequency()) / deviceRate * v.pitch;
    const auto& pcm = v.clip->pcm();
    int64_t n = v.clip->samples();
    for (int i = 0; i < frames && !v.finished; ++i) {
      auto idx = static_cast<int64_t>(v.pos);
      float t = static_cast<float>(v.pos - static_cast<double>(idx));
      // The last frame blends into the first when looping, which avoids a jump at the seam;
      // otherwise it blends with itself.
      int64_t nxt = idx + 1 < n ? idx + 1 : (v.loop ? 0 : idx);
      float l0, r0, l1, r1;
      if (v.stream) {
        v.stream->Frame(idx, l0, r0);
        v.stream->Frame(nxt, l1, r1);
      } else {
        l0 = pcm[idx * 2] / 32768.f, r0 = pcm[idx * 2 + 1] / 32768.f;
        l1 = pcm[nxt * 2] / 32768.f, r1 = pcm[nxt * 2 + 1] / 32768.f;
      }
      out[i * 2] += (l0 + (l1 - l0) * t) * v.gain;
      out[i * 2 + 1] += (r0 + (r1 - r0) * t) * v.gain;
      Advance(v, step);
    }
  }
}

}  // namespace Engine
