/*
 * Controls playback through voice ids; the AudioSystem owns the voices and their positions. The
 * source keeps the id of its main voice, the ids of its one-shots, a pause flag and a start time
 * for the next Play. Enabling may start the clip, and disabling stops everything.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/World.h"

namespace Engine {

// A copy plays nothing until told to.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      outputAudioMixerGroup(o.outputAudioMixerGroup),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      mute(o.mute),
      playOnAwake(o.playOnAwake) {}

AudioSource::~AudioSource() = default;

// Null while the component has no game object; the playback calls then do nothing.
AudioSystem* AudioSource::system() { return gameObject() ? &AudioSystem::Of(*world()) : nullptr; }

void AudioSource::Play() {
  AudioSystem* s = system();
  if (!s) return;
  // The old voice goes first, otherwise it would play on under an id the source no longer holds.
  if (voice_) s->StopVoice(voice_);
  // From the start, or from a time set while stopped.
  voice_ = s->StartVoice(this, clip, pendingTime_, false, 1.f);
  pendingTime_ = 0;
  paused_ = false;
  // A new voice starts with default gain and pitch; this applies the source's settings without
  // waiting for the next EarlyUpdate.
  s->RefreshVoices();
}

void AudioSource::Stop() {
  AudioSystem* s = system();
  if (!s) return;
  if (voice_) s->StopVoice(voice_);
  for (int id : oneShots_) s->StopVoice(id);
  oneShots_.clear();
  voice_ = 0;
  paused_ = false;
  pendingTime_ = 0;
}

void AudioSource::Pause() {
  AudioSystem* s = system();
  if (!s || !voice_ || s->IsFinished(voice_)) return;
  paused_ = true;
  s->SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  AudioSystem* s = system();
  if (!s || !paused_) return;
  paused_ = false;
  if (voice_) s->SetPaused(voice_, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  AudioSystem* s = system();
  if (!s || !c || !IsActiveAndEnabled()) return;
  // Forgets one-shots that have ended, so the list does not grow with each shot. Ids the system
  // has already dropped count as finished too.
  std::erase_if(oneShots_, [&](int id) { return s->IsFinished(id); });
  oneShots_.push_back(s->StartVoice(this, std::move(c), 0, true, volumeScale));
  s->RefreshVoices();
}

bool AudioSource::isPlaying() const {
  // Uses GetSystem rather than system(), so that merely asking does not add an AudioSystem to the
  // world.
  auto* w = gameObject() ? world() : nullptr;
  auto* s = w ? w->GetSystem<AudioSystem>() : nullptr;
  return s && voice_ && !paused_ && !s->IsFinished(voice_);
}

float AudioSource::time() const {
  auto* w = gameObject() ? world() : nullptr;
  auto* s = w ? w->GetSystem<AudioSystem>() : nullptr;
  if (!s || !voice_) return pendingTime_;
  // A clip that ran to its end reads 0, ready to play again.
  return s->IsFinished(voice_) ? 0.f : static_cast<float>(s->VoiceTime(voice_));
}

void AudioSource::SetTime(float seconds) {
  AudioSystem* s = system();
  if (seconds < 0) seconds = 0;
  // A live voice is moved at once; otherwise the time waits in pendingTime_ for the next Play.
  if (s && voice_ && !s->IsFinished(voice_)) s->SetVoiceTime(voice_, seconds);
  else pendingTime_ = seconds;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace Engine
