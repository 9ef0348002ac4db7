#pragma once
// Sound tables by a character's sound family: the attack table (start and hit clips per attack
// type) and the movement table (walk and run clips per surface). Validate keeps one family entry
// per family and, inside each, one entry per key value in ascending order.
#include <memory>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/audio/AudioEnums.h"
#include "game/character/CharacterEnums.h"
#include "game/combat/CoreModule.h"
#include "game/core/scenes/SceneHelpers.h"
#include "game/fx/CustomAudioClip.h"

namespace Core {

template <class TEnum>
struct DependentAudio {
  TEnum dependentEnum{};
  void VisitFields(Engine::FieldVisitor& v) { v.Field("dependentEnum", dependentEnum); }
};

struct AttackSounds : DependentAudio<AttackType> {
  std::vector<CustomAudioClip> audioClipsOnStart;
  std::vector<CustomAudioClip> audioClipsOnHit;
  const std::vector<CustomAudioClip>& AudioClipsOnStart() const { return audioClipsOnStart; }
  const std::vector<CustomAudioClip>& AudioClipsOnHit() const { return audioClipsOnHit; }
  void VisitFields(Engine::FieldVisitor& v) {
    DependentAudio::VisitFields(v);
    v.Field("audioClipsOnStart", audioClipsOnStart);
    v.Field("audioClipsOnHit", audioClipsOnHit);
  }
};

struct AudioOnSpecificSurface : DependentAudio<SurfaceType> {
  CustomAudioClip walkClip;
  CustomAudioClip runClip;
  const CustomAudioClip& WalkClip() const { return walkClip; }
  const CustomAudioClip& RunClip() const { return runClip; }
  void VisitFields(Engine::FieldVisitor& v) {
    DependentAudio::VisitFields(v);
    v.Field("walkClip", walkClip);
    v.Field("runClip", runClip);
  }
};

template <class TEnum, class TDependentAudio>
struct CharacterXDependentEnumSounds {
  CharacterAudioType characterAudioType = CharacterAudioType::Default;
  std::vector<TDependentAudio> sounds;
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("characterAudioType", characterAudioType);
    v.Field("sounds", sounds);
  }
};

template <class TEnum, class TDependentXEnumSounds, class TDependentAudio>
class AudioSoundsSO : public Engine::DataAsset {
 public:
  std::vector<TDependentXEnumSounds> characterXDependentSounds;
  const std::vector<TDependentXEnumSounds>& CharacterXDependentSounds() const { return characterXDependentSounds; }

  void VisitFields(Engine::FieldVisitor& v) override {
    DataAsset::VisitFields(v);
    v.Field("characterXDependentSounds", characterXDependentSounds);
  }

  /// Rebuilds both levels by position: kept entries get their key rewritten, missing ones are
  /// made empty, extra ones dropped.
  virtual void Validate() {
    const auto families = EngineEnumNames(static_cast<CharacterAudioType*>(nullptr));
    const auto keys = EngineEnumNames(static_cast<TEnum*>(nullptr));
    characterXDependentSounds.resize(families.size());
    for (size_t i = 0; i < families.size(); ++i) {
      auto& family = characterXDependentSounds[i];
      family.characterAudioType = static_cast<CharacterAudioType>(families[i].value);
      family.sounds.resize(keys.size());
      for (size_t j = 0; j < keys.size(); ++j) family.sounds[j].dependentEnum = static_cast<TEnum>(keys[j].value);
    }
  }

 protected:
  const TDependentXEnumSounds* Family(CharacterAudioType t) const {
    for (const auto& f : characterXDependentSounds)
      if (f.characterAudioType == t) return &f;
    return nullptr;
  }
  static const TDependentAudio* Entry(const TDependentXEnumSounds& f, TEnum key) {
    for (const auto& s : f.sounds)
      if (s.dependentEnum == key) return &s;
    return nullptr;
  }
};

class AttacksAudioSoundsSO
    : public AudioSoundsSO<AttackType, CharacterXDependentEnumSounds<AttackType, AttackSounds>, AttackSounds> {
 public:
  /// The start (or hit) records of the family's entry for the attack type; none when missing.
  const std::vector<CustomAudioClip>* GetClipsOnStart(CharacterAudioType characterAudioType, AttackType attackType) const;
  const std::vector<CustomAudioClip>* GetClipsOnHit(CharacterAudioType characterAudioType, AttackType attackType) const;
};

class MovementAudioSoundsSO
    : public AudioSoundsSO<SurfaceType, CharacterXDependentEnumSounds<SurfaceType, AudioOnSpecificSurface>,
                           AudioOnSpecificSurface> {
 public:
  /// The family's clip for the surface, else for the Default surface; none when neither is set.
  const CustomAudioClip* GetClip(CharacterAudioType characterAudioType, SurfaceType surface,
                                 MovementType movementType) const;
};

}  // namespace Core
