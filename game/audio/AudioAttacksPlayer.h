#pragma once
// Plays attack sounds: the attack table's start and hit clips for a family and attack type, and
// the sound modules' own clips. A unit plays each kind of sound (the sound module class, or the
// table's start or hit) at most once per frame; the kinds are forgotten late in every frame.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/Ref.h"
#include "game/audio/AudioSoundsSO.h"
#include "game/character/HitStateServices.h"
#include "game/combat/CombatServices.h"
#include "game/core/Singleton.h"

namespace Core::Audio {

class AudioAttacksPlayer : public Singleton<AudioAttacksPlayer>,
                           public IAttackSoundRegistry,
                           public IAttackSoundPlayer {
 public:
  ENGINE_CLONEABLE(AudioAttacksPlayer)
  AudioAttacksPlayer() = default;
  AudioAttacksPlayer(const AudioAttacksPlayer& o) : Singleton(o), attacksAudioSoundsSO(o.attacksAudioSoundsSO) {}
  void VisitFields(Engine::FieldVisitor& v) override;

  std::shared_ptr<Core::AttacksAudioSoundsSO> attacksAudioSoundsSO;
  const Core::AttacksAudioSoundsSO* AttacksAudioSoundsSO() const { return attacksAudioSoundsSO.get(); }
  /// The kinds of attack sound each unit played this frame.
  std::unordered_map<Engine::Ref<Engine::Component>, std::set<std::string>> unitRegistry;

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  /// Plays every record's first-version clip as SFX at the unit's audio volume times the record's
  /// multiplier; `unit` may be none (then the per-frame rule does not apply).
  void Play(const Engine::Component* unit, std::string_view type, const std::vector<CustomAudioClip>* clips);
  bool Register(const Engine::Component* unit, std::string_view type) override;
  /// The table's start or hit clips of (family, attack type), for `unit`.
  void PlayTableSound(Character::IUnit* unit, Character::AttackSoundType type, CharacterAudioType audio,
                      AttackType attack);
  /// Combat's sound modules, already past the per-frame rule.
  void PlayClips(ICombatUnit* unit, const std::vector<CustomAudioClip>& clips) override;

  static const char* KindOf(Character::AttackSoundType type) {
    return type == Character::AttackSoundType::SoundOnStart ? "SoundOnStart" : "SoundOnHit";
  }

 private:
  void PlayRecords(const Engine::Component* unit, const std::vector<CustomAudioClip>& clips);
};

}  // namespace Core::Audio
