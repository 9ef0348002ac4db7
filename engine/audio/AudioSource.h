#pragma once
// Plays a clip through a mixer group: volume, pitch, loop, mute, play position, pause, one-shots.
// Positions run on real time, so sounds go on while game time is paused.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace Engine {

class AudioMixerGroup;
class AudioSystem;

class AudioSource : public Component {
 public:
  ENGINE_CLONEABLE(AudioSource)
  void VisitFields(FieldVisitor& v) override;
  AudioSource() = default;
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  /// Group the sound goes through; none is the master group.
  AudioMixerGroup* outputAudioMixerGroup = nullptr;
  /// 0..1.
  float volume = 1.f;
  /// Playback speed (and pitch); 0 holds the sound, negative is treated as 0.
  float pitch = 1.f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  /// Starts the clip from `time` (0 after Stop or the end).
  void Play();
  /// Stops the clip and its one-shots; the position goes back to 0.
  void Stop();
  void Pause();
  void UnPause();
  /// Plays `clip` once on top of whatever plays, at volume x `volumeScale`.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.f);

  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  /// Seconds into the clip.
  float time() const;
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class AudioSystem;
  AudioSystem* system();
  int voice_ = 0;  // 0: none
  std::vector<int> oneShots_;
  bool paused_ = false;
  float pendingTime_ = 0;
};

}  // namespace Engine
