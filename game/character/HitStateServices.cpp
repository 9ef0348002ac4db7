#include "game/character/HitStateServices.h"

#include "engine/time/Time.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/IUnit.h"
#include "game/combat/AttackConfig.h"

namespace Core::Character {

namespace {
using S = HitStateServices;

void Record(std::string what, std::string unit) {
  S::log.push_back({std::move(what), std::move(unit), static_cast<int64_t>(Engine::Time::frameCount())});
  while (S::log.size() > S::LogLength) S::log.pop_front();
}
std::string NameOf(const IUnit* u) { return u ? u->UnitName() : std::string(); }
}  // namespace

void S::PlayAttackSound(IUnit* unit, AttackSoundType type, CharacterAudioType audio, AttackType attack) {
  Record(type == AttackSoundType::SoundOnStart ? "AttackSound:SoundOnStart" : "AttackSound:SoundOnHit", NameOf(unit));
  if (service) service->PlayAttackSound(unit, type, audio, attack);
}

void S::PlayModuleSound(IUnit* unit, AttackSoundType type) {
  Record(type == AttackSoundType::SoundOnStart ? "ModuleSound:SoundOnStart" : "ModuleSound:SoundOnHit", NameOf(unit));
  if (service) service->PlayModuleSound(unit, type);
}

void S::OnHitFeedback(const Core::AttackConfig& config, IUnit* attacker, IUnit* victim) {
  Record("HitFeedback", NameOf(victim));
  if (service) service->OnHitFeedback(config, attacker, victim);
}

bool S::SpawnBounceEffect(IUnit& unit, float offsetX) {
  const bool spawned = service && service->SpawnBounceEffect(unit, offsetX);
  if (spawned) Record("BounceEffect", NameOf(&unit));
  return spawned;
}

Engine::GameObject* S::SpawnEffect(const std::string& effectType, Engine::Vector3 position, bool lookLeft,
                                   std::function<bool()> endWhen, bool startActive) {
  Record("Effect", effectType);
  return service ? service->SpawnEffect(effectType, position, lookLeft, std::move(endWhen), startActive) : nullptr;
}

void S::SetEffectParticlesPaused(Engine::GameObject* effect, bool paused) {
  if (service && effect) service->SetEffectParticlesPaused(effect, paused);
}

void S::SpawnGenericEffect(const Core::AttackConfig& config, IUnit* user, IUnit* affected) {
  Record("GenericEffect", NameOf(affected));
  if (service) service->SpawnGenericEffect(config, user, affected);
}

void S::StopFeedback(const std::string& feedbackType) {
  Record("StopFeedback", feedbackType);
  if (service) service->StopFeedback(feedbackType);
}

void S::StopEffectSound(const std::string& effectType, float fadeTime) {
  Record("StopEffectSound", effectType);
  if (service) service->StopEffectSound(effectType, fadeTime);
}

void S::HitArenaBorder(IUnit& unit, bool movingRight) {
  Record("ArenaBorder", NameOf(&unit));
  if (service) service->HitArenaBorder(unit, movingRight);
}

void S::RestartStringWrap(IUnit& unit, float delay, float simSpeed) {
  if (service) service->RestartStringWrap(unit, delay, simSpeed);
}

Engine::Component* S::EffectHost() { return service ? service->EffectHost() : nullptr; }

int S::Count(std::string_view what, std::string_view unit) {
  int n = 0;
  for (auto& c : log)
    if (c.what == what && (unit.empty() || c.unit == unit)) ++n;
  return n;
}

void PlayAttackTableSound(IUnit* player, AttackSoundType type, const IUnit* audioOf, const Core::AttackConfig& config) {
  const BaseCharacterPlaystyleSO* ps = audioOf ? audioOf->Playstyle() : nullptr;
  const CharacterAudioType audio = ps ? ps->AudioConfiguration().audioType : CharacterAudioType::Default;
  const Attacks::CoreModule* core = config.CoreModule();
  S::PlayAttackSound(player, type, audio, core ? core->attackType : AttackType::Normal);
}

}  // namespace Core::Character
