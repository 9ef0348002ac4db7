/*
 * Turns requests for attack sounds into clips played through the sound manager. Table sounds go
 * through Play, which asks Register whether the unit may still play that kind this frame;
 * PlayClips goes straight to PlayRecords and skips that check. The shared state is `unitRegistry`,
 * filled by Register and emptied of kinds in LateUpdate.
 */
#include "game/audio/AudioAttacksPlayer.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/audio/SoundManager.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/IUnit.h"
#include "game/combat/ICombatUnit.h"

ENGINE_REGISTER_CLASS(Core::Audio::AudioAttacksPlayer, "Core.Audio.AudioAttacksPlayer");

namespace Core::Audio {

void AudioAttacksPlayer::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("attacksAudioSoundsSO", attacksAudioSoundsSO);
}

void AudioAttacksPlayer::Awake() {
  Singleton::Awake();
  // An instance that the base has marked for destruction must not become a service. Below, each
  // slot is taken only while empty, so an earlier provider stays in place.
  if (IsDestroyRequested()) return;
  auto& r = world()->services();
  if (!r.Get<AudioAttacksPlayer>()) r.Provide<AudioAttacksPlayer>(this);
  if (!r.Get<IAttackSoundRegistry>()) r.Provide<IAttackSoundRegistry>(this);
  if (!r.Get<IAttackSoundPlayer>()) r.Provide<IAttackSoundPlayer>(this);
}

void AudioAttacksPlayer::OnDestroy() {
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

void AudioAttacksPlayer::LateUpdate() {
  // The units stay in the map; only this frame's kinds go.
  for (auto& [unit, kinds] : unitRegistry) kinds.clear();
}

// True the first time a unit asks for a kind in a frame, false on repeats: two "SoundOnHit"
// requests in one frame give true, then false. With no unit there is nothing to track, so the
// answer is true.
bool AudioAttacksPlayer::Register(const Engine::Component* unit, std::string_view type) {
  if (!unit) return true;
  return unitRegistry[Engine::Ref<Engine::Component>(const_cast<Engine::Component*>(unit))]
      .emplace(std::string(type))
      .second;
}

void AudioAttacksPlayer::Play(const Engine::Component* unit, std::string_view type,
                              const std::vector<CustomAudioClip>* clips) {
  // Tested before Register, so an empty list does not use up the unit's one play of this kind for
  // the frame.
  if (!clips || clips->empty()) return;
  if (unit && !Register(unit, type)) return;
  PlayRecords(unit, *clips);
}

void AudioAttacksPlayer::PlayRecords(const Engine::Component* unit, const std::vector<CustomAudioClip>& clips) {
  auto* sound = Engine::ServiceRegistry::Find<SoundManager>(this);
  if (!sound) return;
  // Stays 1 when there is no unit, it is not an IUnit, or it has no playstyle. A unit volume of
  // 0.5 and a record multiplier of 0.8 play at 0.4.
  float factor = 1;
  if (auto* u = dynamic_cast<const Character::IUnit*>(unit))
    if (auto* ps = u->Playstyle()) factor = ps->AudioConfiguration().volumeMultiplier;
  // Always the first version: these sites pass a record's clip on as a plain clip.
  for (const CustomAudioClip& c : clips)
    sound->PlayClip(sound->Clip(c.audioClip), ClipType::SFX, factor * c.volumeMultiplier);
}

void AudioAttacksPlayer::PlayTableSound(Character::IUnit* unit, Character::AttackSoundType type,
                                        CharacterAudioType audio, AttackType attack) {
  if (!attacksAudioSoundsSO) return;
  const auto* clips = type == Character::AttackSoundType::SoundOnStart
                          ? attacksAudioSoundsSO->GetClipsOnStart(audio, attack)
                          : attacksAudioSoundsSO->GetClipsOnHit(audio, attack);
  // KindOf splits start from hit just as the clip choice above does, so a unit can play one of
  // each in the same frame.
  Play(dynamic_cast<const Engine::Component*>(unit), KindOf(type), clips);
}

void AudioAttacksPlayer::PlayClips(ICombatUnit* unit, const std::vector<CustomAudioClip>& clips) {
  PlayRecords(unit ? unit->UnitComponent() : nullptr, clips);
}

}  // namespace Core::Audio
