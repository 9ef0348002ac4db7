#pragma once
// Three players with an audio source of their own, outside the sound manager's pool, for scene
// events: interface clicks that come out quieter in quick succession, hit and fall sounds, and
// a music source that does not restart the clip it already holds.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Ref.h"
#include "game/audio/AudioClips.h"
#include "game/core/Singleton.h"
#include "game/fx/CustomAudioClip.h"

namespace Core {

class UISoundsManager : public Singleton<UISoundsManager> {
 public:
  ENGINE_CLONEABLE(UISoundsManager)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::AudioSource> audioSource;
  std::string buttonSelected, goodChoice, buttonClicked, buttonDud;
  /// Seconds until a sound after the last one plays at full volume again.
  float minTimeInterval = 0.1f;
  float lastSoundTime = -1e9f;  // real time
  float defaultVolume = 1;

  void Awake() override;
  void PlayButtonSelected() { Play(buttonSelected); }
  void PlayButtonClicked() { Play(buttonClicked); }
  void PlayButtonDud() { Play(buttonDud); }
  void GoodChoice() { Play(goodChoice); }
  /// Volume ((now - last) / minTimeInterval clamped to 0..1)^2 x defaultVolume; with no
  /// interval, full volume and at most one sound a frame.
  void Play(const std::string& audioClip);

 private:
  uint64_t lastFrame_ = ~0ull;
};

class SoundsManager : public Singleton<SoundsManager> {
 public:
  ENGINE_CLONEABLE(SoundsManager)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::AudioSource> audioSource;
  std::vector<std::string> hits;
  CustomAudioClip dying, hittingTheGround;

  void Awake() override;
  void PlayOnHit();
  void PlayDyingSound() { Play(dying.audioClip, dying.volumeMultiplier); }
  void PlayHittingTheGround() { Play(hittingTheGround.audioClip, hittingTheGround.volumeMultiplier); }
  void Play(const std::string& audioClip, float volumeMultiplier);
};

class SoundtrackManager : public Singleton<SoundtrackManager> {
 public:
  ENGINE_CLONEABLE(SoundtrackManager)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::AudioSource> source;
  std::string credits, afterCredits, levelComplete, gameOver;

  void Awake() override;
  void PlaySoundtrack(const std::string& audioClip) { PlaySound(audioClip, true); }
  void PlayCredits() { PlaySound(credits, true); }
  void PlayAfterCredits() { PlaySound(afterCredits, true); }
  void PlayLevelComplete() { PlaySound(levelComplete, false); }
  void PlayGameOver() { PlaySound(gameOver, false); }
  void Pause();
  /// Puts a clip other than the held one on the source and starts it.
  void PlaySound(const std::string& audioClip, bool loop);
};

}  // namespace Core
