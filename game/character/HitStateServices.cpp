#include "game/character/HitStateServices.h"

#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/IUnit.h"
#include "game/combat/AttackConfig.h"

namespace Core::Character {

namespace {
using S = HitStateServices;

Engine::ServiceRegistry* RegistryOf(const IUnit* near) {
  return Engine::ServiceRegistry::Of(dynamic_cast<const Engine::Component*>(near));
}
IHitStateServices* ServiceOf(Engine::ServiceRegistry* r) { return r ? r->Get<IHitStateServices>() : nullptr; }
void Record(Engine::ServiceRegistry* r, std::string what, std::string unit) {
  if (!r) return;
  auto& log = r->State<S::Log>().calls;
  log.push_back({std::move(what), std::move(unit), static_cast<int64_t>(Engine::Time::frameCount())});
  while (log.size() > S::LogLength) log.pop_front();
}
std::string NameOf(const IUnit* u) { return u ? u->UnitName() : std::string(); }
}  // namespace

void S::PlayAttackSound(IUnit* unit, AttackSoundType type, CharacterAudioType audio, AttackType attack) {
  auto* r = RegistryOf(unit);
  Record(r, type == AttackSoundType::SoundOnStart ? "AttackSound:SoundOnStart" : "AttackSound:SoundOnHit", NameOf(unit));
  if (auto* service = ServiceOf(r)) service->PlayAttackSound(unit, type, audio, attack);
}

void S::PlayModuleSound(IUnit* unit, AttackSoundType type) {
  auto* r = RegistryOf(unit);
  Record(r, type == AttackSoundType::SoundOnStart ? "ModuleSound:SoundOnStart" : "ModuleSound:SoundOnHit", NameOf(unit));
  if (auto* service = ServiceOf(r)) service->PlayModuleSound(unit, type);
}

void S::OnHitFeedback(const Core::AttackConfig& config, IUnit* attacker, IUnit* victim) {
  auto* r = RegistryOf(victim);
  Record(r, "HitFeedback", NameOf(victim));
  if (auto* service = ServiceOf(r)) service->OnHitFeedback(config, attacker, victim);
}

bool S::SpawnBounceEffect(IUnit& unit, float offsetX) {
  auto* r = RegistryOf(&unit);
  auto* service = ServiceOf(r);
  const bool spawned = service && service->SpawnBounceEffect(unit, offsetX);
  if (spawned) Record(r, "BounceEffect", NameOf(&unit));
  return spawned;
}

Engine::GameObject* S::SpawnEffect(const std::string& effectType, Engine::Vector3 position, bool lookLeft,
                                   std::function<bool()> endWhen, bool startActive) {
  auto* r = RegistryOf(nullptr);
  Record(r, "Effect", effectType);
  auto* service = ServiceOf(r);
  return service ? service->SpawnEffect(effectType, position, lookLeft, std::move(endWhen), startActive) : nullptr;
}

void S::SetEffectParticlesPaused(Engine::GameObject* effect, bool paused) {
  if (!effect) return;
  if (auto* service = effect->world().services().Get<IHitStateServices>()) service->SetEffectParticlesPaused(effect, paused);
}

void S::SpawnGenericEffect(const Core::AttackConfig& config, IUnit* user, IUnit* affected) {
  auto* r = RegistryOf(affected ? affected : user);
  Record(r, "GenericEffect", NameOf(affected));
  if (auto* service = ServiceOf(r)) service->SpawnGenericEffect(config, user, affected);
}

void S::StopFeedback(const std::string& feedbackType) {
  auto* r = RegistryOf(nullptr);
  Record(r, "StopFeedback", feedbackType);
  if (auto* service = ServiceOf(r)) service->StopFeedback(feedbackType);
}

void S::StopEffectSound(const std::string& effectType, float fadeTime) {
  auto* r = RegistryOf(nullptr);
  Record(r, "StopEffectSound", effectType);
  if (auto* service = ServiceOf(r)) service->StopEffectSound(effectType, fadeTime);
}

void S::HitArenaBorder(IUnit& unit, bool movingRight) {
  auto* r = RegistryOf(&unit);
  Record(r, "ArenaBorder", NameOf(&unit));
  if (auto* service = ServiceOf(r)) service->HitArenaBorder(unit, movingRight);
}

void S::RestartStringWrap(IUnit& unit, float delay, float simSpeed) {
  if (auto* service = ServiceOf(RegistryOf(&unit))) service->RestartStringWrap(unit, delay, simSpeed);
}

Engine::Component* S::EffectHost() {
  auto* service = ServiceOf(RegistryOf(nullptr));
  return service ? service->EffectHost() : nullptr;
}

int S::Count(std::string_view what, std::string_view unit) {
  auto* r = RegistryOf(nullptr);
  if (!r) return 0;
  int n = 0;
  for (auto& c : r->State<Log>().calls)
    if (c.what == what && (unit.empty() || c.unit == unit)) ++n;
  return n;
}

void S::Reset() {
  if (auto* r = RegistryOf(nullptr)) r->State<Log>().calls.clear();
}

void PlayAttackTableSound(IUnit* player, AttackSoundType type, const IUnit* audioOf, const Core::AttackConfig& config) {
  const BaseCharacterPlaystyleSO* ps = audioOf ? audioOf->Playstyle() : nullptr;
  const CharacterAudioType audio = ps ? ps->AudioConfiguration().audioType : CharacterAudioType::Default;
  const Attacks::CoreModule* core = config.CoreModule();
  S::PlayAttackSound(player, type, audio, core ? core->attackType : AttackType::Normal);
}

}  // namespace Core::Character
