#pragma once
// The audio settings: pushes the three stored volumes into the mixer (through the designer's
// remapping curve, or a plain gain-to-decibel mapping without one) and holds the run's choice of
// music version. Which clip of a record plays follows from that choice and the kind of use.
#include <string>
#include <vector>

#include "engine/assets/AnimationCurve.h"
#include "engine/scene/Component.h"
#include "game/audio/AudioClips.h"
#include "game/fx/CustomAudioClip.h"

namespace Core {

class AudioSettings : public Engine::Component {
 public:
  ENGINE_CLONEABLE(AudioSettings)
  void VisitFields(Engine::FieldVisitor& v) override;

  static constexpr const char* masterVol_Mixer = "MasterVol";
  static constexpr const char* soundtrackVol_Mixer = "SoundtrackVol";
  static constexpr const char* SFXVol_Mixer = "SFXVol";

  /// The music version: true plays the first version of every music record. Read by every
  /// sound site of the run; false when the program starts (one per run).
  static inline bool playOriginalSoundtrack = false;

  /// This instance applies the stored volumes when it starts.
  bool main = true;
  /// Setting value (0..1) to mixer decibels.
  Engine::AnimationCurve remappingCurve;
  /// Every music record of the game, searched for the one that plays.
  std::vector<CustomAudioClip> SoundtracksC;

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  void UpdateFields();
  void SetMasterVolume(float volume);
  void SetSoundTrackVolume(float volume);
  void SetEffectsVolume(float volume);
  /// Switches the music version and cross-fades the playing music to the other version.
  void SetOriginalSoundtrack(bool original);
  /// The record of the music that plays; the first record while none plays.
  const CustomAudioClip* GetCorrectSoundtrack(bool original) const;
  void SaveSettings();

  /// The clip a music site plays: the first version while the original soundtrack is chosen.
  static const std::string& MusicClipOf(const CustomAudioClip& record) {
    return playOriginalSoundtrack ? record.audioClip : record.vantorAudioClip;
  }
  /// The clip an effect, interface or voice site plays from a whole record: the other way round.
  static const std::string& EffectClipOf(const CustomAudioClip& record) {
    return playOriginalSoundtrack ? record.vantorAudioClip : record.audioClip;
  }

 private:
  float Remap(float volume) const;
  void SetMixer(const char* parameter, float volume);
  bool listening_ = false;
};

}  // namespace Core
