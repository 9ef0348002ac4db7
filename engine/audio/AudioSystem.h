#pragma once
// The world's sound output: the mixer, every playing voice, and the device. Without a device
// (headless, or no sound card) voices advance on the frame clock and are mixed into nothing, so
// sources behave the same.
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Ref.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class AudioSource;
namespace detail {
class VorbisStream;
}

class AudioSystem final : public WorldSystem {
 public:
  /// The audio of `world`, added (silent) on first use.
  static AudioSystem& Of(World& world);
  AudioSystem();
  ~AudioSystem() override;

  /// Opens the sound device through SDL_mixer. False (and stays silent) when there is none.
  bool OpenDevice();
  void CloseDevice();
  bool hasDevice() const { return deviceOpen_; }

  AudioMixer& mixer() { return mixer_; }
  /// Number of voices (clips and one-shots) playing now.
  int playingVoices() const;

  void EarlyUpdate(World& world) override;
  int Order() const override { return -900; }

  // Used by AudioSource.
  int StartVoice(AudioSource* owner, std::shared_ptr<AudioClip> clip, double startSeconds, bool oneShot, float scale);
  void StopVoice(int id);
  void SetPaused(int id, bool paused);
  bool IsFinished(int id) const;
  double VoiceTime(int id) const;
  void SetVoiceTime(int id, double seconds);
  /// Recomputes every voice's gain, pitch and loop flag from its source and mixer group.
  void RefreshVoices();
  /// Mixes `frames` stereo frames at the device rate into `out` (adds to it).
  void Mix(float* out, int frames, int deviceRate);

 private:
  struct Voice {
    int id;
    Ref<AudioSource> owner;
    std::shared_ptr<AudioClip> clip;
    std::unique_ptr<detail::VorbisStream> stream;
    double pos = 0;  // frames of the clip
    float gain = 1, pitch = 1, scale = 1;
    bool loop = false, paused = false, finished = false, oneShot = false;
  };
  Voice* Find(int id);
  const Voice* Find(int id) const;
  void Advance(Voice& v, double frames);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Voice>> voices_;
  AudioMixer mixer_;
  int nextId_ = 1;
  bool deviceOpen_ = false;
  int deviceRate_ = 44100;
};

}  // namespace Engine
