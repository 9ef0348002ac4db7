#pragma once
// Mixer groups (Master with Soundtrack, SFX and VoiceOver under it) and the volume parameters the
// game exposes in decibels: "MasterVol", "SoundtrackVol", "SFXVol" (and "VoiceOverVol").
// -80 dB or below is silence; 0 dB leaves the sound as it is.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, AudioMixerGroup* parent) : name_(std::move(name)), parent_(parent) {}
  const std::string& name() const { return name_; }
  AudioMixerGroup* parent() const { return parent_; }
  float volumeDb = 0.f;
  /// Linear gain of this group and every group above it.
  float EffectiveVolume() const;

 private:
  std::string name_;
  AudioMixerGroup* parent_;
};

class AudioMixer {
 public:
  /// The game's mixer: groups "Master", "Soundtrack", "SFX", "VoiceOver".
  AudioMixer();
  AudioMixer(const AudioMixer&) = delete;

  AudioMixerGroup* FindGroup(std::string_view name) const;
  AudioMixerGroup* master() const { return groups_.front().get(); }

  /// Sets an exposed parameter in dB (clamped to -80..20). False for an unknown name.
  bool SetFloat(std::string_view parameter, float db);
  /// Reads an exposed parameter. False (and `db` untouched) for an unknown name.
  bool GetFloat(std::string_view parameter, float& db) const;
  /// Names of the exposed parameters.
  std::vector<std::string> ExposedParameters() const;

  static float DbToLinear(float db);
  /// Linear gain 0..1 to dB; 0 gives -80.
  static float LinearToDb(float linear);

 private:
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  struct Param {
    std::string name;
    AudioMixerGroup* group;
  };
  std::vector<Param> params_;
};

}  // namespace Engine
