#pragma once
// One pooled sound object: plays one clip on its audio source with optional loop, tail cut,
// fade-in, fade-out and pause, on real time, and raises FinishedPlayingEvent when it stops or
// ends (and, when it ended on its own, the manager's FinishedPlaying). Fades run from 0 to the
// volume the clip was played at, so a record's volume multiplier holds through them. Each play gets a new generation, which the manager's handles check.
#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/audio/AudioClips.h"
#include "game/audio/AudioEnums.h"
#include "game/core/types/ActionEventHandler.h"

namespace Core::Audio {

class AudioClipController : public Engine::Component {
 public:
  ENGINE_CLONEABLE(AudioClipController)
  AudioClipController() = default;
  AudioClipController(const AudioClipController& o) : Engine::Component(o), _source(o._source) {}
  void VisitFields(Engine::FieldVisitor& v) override;

  /// Raised when the clip stops or ends.
  Types::ActionEventHandler<> FinishedPlayingEvent{1};

  Engine::Ref<Engine::AudioSource> _source;
  float _playTimestamp = 0;  // real time the clip is to end
  bool _isPaused = false;
  float _pauseClipLengthLeft = 0;
  bool _isFadingOut = false;
  float _fadeOutTimestamp = 0;  // real time the fade-out starts
  bool _isFadingIn = false;
  float _fadeInTimestamp = 0;  // real time the fade-in ends
  float _cutTime = 0;

  ClipType GetClipType() const { return clipType_; }
  void SetClipType(ClipType t) { clipType_ = t; }
  AudioClipPtr Clip() const;
  bool IsPaused() const { return _isPaused; }
  /// 0 while fading out, otherwise the source's position in seconds.
  float currentTrackTime() const;
  /// The volume the clip was played at (fades and resumes scale it from 0 to this).
  float PlayVolume() const { return volume_; }
  /// The number of the current play; a handle from an earlier play no longer matches.
  uint64_t Generation() const { return generation_; }
  /// Bumps the generation: the controller went back to its pool.
  void Release() { ++generation_; }

  void Play(AudioClipPtr audio, ClipType clipType, float volume, bool loop, float cutTime, bool fadeIn,
            float fadeInTime, bool fadeOut, float fadeOutTime);
  void Pause();
  void Unpause();
  void Stop();
  void FadeOutAndStop(float fadeOutTime);
  /// The per-frame step; the manager's pooled objects run it from Update.
  void Step();

  void Update() override { Step(); }

 private:
  void SetVolume(float scale);
  void End(bool naturally);
  ClipType clipType_ = ClipType::SFX;
  float volume_ = 1;
  float playStart_ = 0;
  uint64_t generation_ = 1;
};

/// A caller's hold on one play of a sound: it reads as none once that play ended or the
/// controller carries another clip.
struct SoundHandle {
  Engine::Ref<AudioClipController> controller;
  uint64_t generation = 0;
  /// The controller while it still plays this handle's sound; none otherwise.
  AudioClipController* Get() const {
    AudioClipController* c = controller.Get();
    return c && c->Generation() == generation ? c : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  AudioClipController* operator->() const { return Get(); }
};

}  // namespace Core::Audio
