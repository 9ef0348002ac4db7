/*
 * Runs one clip against absolute time stamps. Play sets the stamps for the end and the fades; Step
 * compares them with the clock each frame, scales the volume and calls End once the end stamp is
 * reached. Pause makes Step idle and saves the time left, from which Unpause builds a new end
 * stamp. Volume changes during play are fractions of `volume_`, the level passed to Play.
 */
#include "game/audio/AudioClipController.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/audio/SoundManager.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"

ENGINE_REGISTER_CLASS(Core::Audio::AudioClipController, "Core.Audio.AudioClipController");

namespace Core::Audio {

namespace {
// Unscaled, so clips still fade and end while game time is slowed or stopped.
float Now() { return Engine::Time::unscaledTime(); }
}  // namespace

void AudioClipController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("_source", _source);
}

AudioClipPtr AudioClipController::Clip() const {
  auto* s = _source.Get();
  return s ? s->clip : nullptr;
}

float AudioClipController::currentTrackTime() const {
  if (_isFadingOut) return 0;
  auto* s = _source.Get();
  return s ? s->time() : 0;
}

void AudioClipController::SetVolume(float scale) {
  // Only the fraction is clamped to 0..1. A clip played at 0.6 and half faded gets 0.3.
  if (auto* s = _source.Get()) s->volume = std::clamp(scale, 0.f, 1.f) * volume_;
}

void AudioClipController::Play(AudioClipPtr audio, ClipType clipType, float volume, bool loop, float cutTime,
                               bool fadeIn, float fadeInTime, bool fadeOut, float fadeOutTime) {
  // End switches the object off, so a reused controller has to be switched on again before its
  // source plays.
  gameObject()->SetActive(true);
  clipType_ = clipType;
  volume_ = std::max(volume, 0.f);
  _isPaused = false;
  _isFadingIn = _isFadingOut = false;
  const float length = audio ? audio->length() : 0.f;
  if (auto* s = _source.Get()) {
    s->loop = loop;
    s->clip = std::move(audio);
    SetVolume(1);
    s->Play();
  }
  const float now = Now();
  playStart_ = now;
  // Without a clip the length is 0, so the next Step ends the play.
  _playTimestamp = now + length;
  _cutTime = cutTime;
  if (fadeIn) {
    _isFadingIn = true;
    _isFadingOut = false;
    _fadeInTimestamp = now + fadeInTime;
    SetVolume(0);
  }
  if (fadeOut) {
    // The fade-out wins over a fade-in: the clip starts at its volume, never silent.
    _isFadingOut = true;
    _isFadingIn = false;
    SetVolume(1);
    // Places the fade at the tail: a 10 s clip with a 2 s fade-out starts fading at 8 s and is
    // silent at 10 s.
    _fadeOutTimestamp = _playTimestamp - fadeOutTime;
  }
}

void AudioClipController::Step() {
  if (_isPaused) return;
  Engine::AudioSource* s = _source.Get();
  const float now = Now();
  const AudioClipPtr clip = s ? s->clip : nullptr;
  const float length = clip ? clip->length() : 0.f;
  const bool looping = s && s->loop;
  // A looping clip never reaches its end time until it is stopped or fades out.
  if (looping && !_isFadingOut && now > _playTimestamp - 1.f) _playTimestamp = now + length;
  // Tail cut: a 30 s loop with a cut of 2 restarts on reaching 28 s, and the end stamp moves with
  // it. `looping` already implies a source, so reading its time needs no null check.
  if (looping && _cutTime > 0 && s->time() >= length - _cutTime) {
    _playTimestamp = now + length;
    s->Stop();
    s->Play();
  }
  if (_isFadingIn) {
    if (now < _fadeInTimestamp) {
      const float span = _fadeInTimestamp - playStart_;
      // The span test avoids dividing by zero; 0.5 s into a 2 s fade-in gives 0.25.
      SetVolume(span > 0 ? (now - playStart_) / span : 1.f);
    } else {
      SetVolume(1);
      _isFadingIn = false;
    }
  }
  if (_isFadingOut && now > _fadeOutTimestamp) {
    const float span = _playTimestamp - _fadeOutTimestamp;
    SetVolume(span > 0 ? 1.f - (now - _fadeOutTimestamp) / span : 1.f);
    if (now >= _playTimestamp) {
      SetVolume(0);
      _isFadingOut = false;
    }
  }
  // A finished fade-out also lands here, so FadeOutAndStop counts as a natural end and raises the
  // manager's event, while Stop does not.
  if (now >= _playTimestamp) End(true);
}

void AudioClipController::End(bool naturally) {
  _isPaused = false;
  Engine::AudioSource* s = _source.Get();
  // Kept in a local before any handler runs, so the manager's event still reports this clip if a
  // handler gives the source another.
  const AudioClipPtr clip = s ? s->clip : nullptr;
  if (s) s->Stop();
  if (gameObject()) gameObject()->SetActive(false);
  FinishedPlayingEvent.Invoke();
  if (naturally)
    if (auto* manager = Engine::ServiceRegistry::Find<SoundManager>(this)) manager->FinishedPlaying.Invoke(clip);
}

void AudioClipController::FadeOutAndStop(float fadeOutTime) {
  const float now = Now();
  _isFadingOut = true;
  _fadeOutTimestamp = now;
  // The fade can shorten a play but not extend it: with 1 s left, a 3 s fade still ends after 1 s.
  _playTimestamp = std::min(_playTimestamp, now + fadeOutTime);
}

void AudioClipController::Stop() {
  Engine::Log::Debug("STOP MUSIC #74 bug tracker log");
  if (auto* s = _source.Get()) s->volume = 0;
  End(false);
}

void AudioClipController::Pause() {
  _isPaused = true;
  if (auto* s = _source.Get()) {
    s->volume = 0;
    s->Pause();
  }
  // With 4 s left at the pause, a resume at time 100 sets the end to 104.
  _pauseClipLengthLeft = std::max(_playTimestamp - Now(), 0.f);
}

void AudioClipController::Unpause() {
  // Without a pause the saved time left is stale and would corrupt the end stamp.
  if (!_isPaused) return;
  _isPaused = false;
  SetVolume(1);
  if (auto* s = _source.Get()) s->UnPause();
  _playTimestamp = Now() + _pauseClipLengthLeft;
}

}  // namespace Core::Audio
