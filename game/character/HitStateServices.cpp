/*
 * Passes each sound, effect and feedback request of the attack and hit states on to the
 * IHitStateServices registered in a world, if there is one. Most calls first write a log entry and
 * then look up the service, so the log shows what was asked for even where nothing plays. A bounce
 * effect is logged only once it has spawned, while pausing particles, restarting the string wrap
 * and asking for the effect host leave no entry. Calls about a unit use that unit's registry, and
 * calls without one pass null for the current world's. HitArenaBorder also does work of its own,
 * because it drives the border directly.
 */
#include "game/character/HitStateServices.h"

#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/IUnit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/Border.h"
#include "game/core/CallLog.h"

namespace Core::Character {

namespace {
using S = HitStateServices;

// "AttackSound:SoundOnHit", "HitFeedback", "BounceEffect", "Effect", ... about a unit's name or a type
using Log = CallLog<HitStateServices>;
// A null unit is logged under an empty name, so the calls taking unit pointers can record before
// anyone checks them.
std::string NameOf(const IUnit* u) { return u ? u->UnitName() : std::string(); }
}  // namespace

// The type picks the log label here and is also passed on unchanged. Any value other than
// SoundOnStart is logged as SoundOnHit.
void S::PlayAttackSound(IUnit* unit, AttackSoundType type, CharacterAudioType audio, AttackType attack) {
  auto* r = Engine::ServiceRegistry::Of(unit);
  Log::Record(r, type == AttackSoundType::SoundOnStart ? "AttackSound:SoundOnStart" : "AttackSound:SoundOnHit", NameOf(unit));
  if (auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(unit)) service->PlayAttackSound(unit, type, audio, attack);
}

// The target decides which world's log and service are used and whose name is recorded. The
// pushing unit is only handed through.
void S::PushUnit(IUnit& from, IUnit& target, float time, bool immune, Engine::Vector3 velocity) {
  Log::Record(Engine::ServiceRegistry::Of(&target), "PushUnit", NameOf(&target));
  if (auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(&target))
    service->PushUnit(from, target, time, immune, velocity);
}

void S::PlayModuleSound(IUnit* unit, AttackSoundType type) {
  auto* r = Engine::ServiceRegistry::Of(unit);
  Log::Record(r, type == AttackSoundType::SoundOnStart ? "ModuleSound:SoundOnStart" : "ModuleSound:SoundOnHit", NameOf(unit));
  if (auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(unit)) service->PlayModuleSound(unit, type);
}

// Logged under the victim's name and in the victim's world; the attacker appears only in the
// forwarded call.
void S::OnHitFeedback(const Core::AttackConfig& config, IUnit* attacker, IUnit* victim) {
  auto* r = Engine::ServiceRegistry::Of(victim);
  Log::Record(r, "HitFeedback", NameOf(victim));
  if (auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(victim)) service->OnHitFeedback(config, attacker, victim);
}

// Unlike the other logged calls, this one records after the service has answered. Counting
// "BounceEffect" therefore gives effects that really appeared, and without a service the result is
// false with no entry.
bool S::SpawnBounceEffect(IUnit& unit, float offsetX) {
  auto* r = Engine::ServiceRegistry::Of(&unit);
  auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(&unit);
  const bool spawned = service && service->SpawnBounceEffect(unit, offsetX);
  if (spawned) Log::Record(r, "BounceEffect", NameOf(&unit));
  return spawned;
}

// The log entry holds the effect type where unit calls hold a name, and it is written even when
// the result is null. Callers must expect null, since a world without a service spawns nothing.
Engine::GameObject* S::SpawnEffect(const std::string& effectType, Engine::Vector3 position, bool lookLeft,
                                   std::function<bool()> endWhen, bool startActive, bool includeDuration) {
  auto* r = Engine::ServiceRegistry::Of(nullptr);
  Log::Record(r, "Effect", effectType);
  auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(nullptr);
  return service ? service->SpawnEffect(effectType, position, lookLeft, std::move(endWhen), startActive, includeDuration) : nullptr;
}

// Uses the same "Effect" label as SpawnEffect, so a count for one effect type covers fixed and
// following effects together.
Engine::GameObject* S::SpawnFollowingEffect(const std::string& effectType,
                                            const Core::Pointer<Engine::Transform, Engine::Vector3>& position,
                                            bool lookLeft, std::function<bool()> endWhen, bool includeDuration) {
  auto* r = Engine::ServiceRegistry::Of(nullptr);
  Log::Record(r, "Effect", effectType);
  auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(nullptr);
  return service ? service->SpawnFollowingEffect(effectType, position, lookLeft, std::move(endWhen), includeDuration)
                 : nullptr;
}

// Takes the service from the effect's own world rather than the current one. A null effect is
// ignored, so the result of a spawn that gave nothing can be passed straight in.
void S::SetEffectParticlesPaused(Engine::GameObject* effect, bool paused) {
  if (!effect) return;
  if (auto* service = effect->world().services().Get<IHitStateServices>()) service->SetEffectParticlesPaused(effect, paused);
}

// The affected unit's world is used, or the user's when nobody is affected. The logged name is the
// affected unit's alone, so in that second case the entry has an empty name.
void S::SpawnGenericEffect(const Core::AttackConfig& config, IUnit* user, IUnit* affected) {
  auto* r = Engine::ServiceRegistry::Of(affected ? affected : user);
  Log::Record(r, "GenericEffect", NameOf(affected));
  if (auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(affected ? affected : user)) service->SpawnGenericEffect(config, user, affected);
}

void S::StopFeedback(const std::string& feedbackType) {
  auto* r = Engine::ServiceRegistry::Of(nullptr);
  Log::Record(r, "StopFeedback", feedbackType);
  if (auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(nullptr)) service->StopFeedback(feedbackType);
}

void S::StopEffectSound(const std::string& effectType, float fadeTime) {
  auto* r = Engine::ServiceRegistry::Of(nullptr);
  Log::Record(r, "StopEffectSound", effectType);
  if (auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(nullptr)) service->StopEffectSound(effectType, fadeTime);
}

// The service is told first, then the border facing the motion takes the collision. The second
// step does not depend on the service, so a world without one still gets its border collision.
void S::HitArenaBorder(IUnit& unit, bool movingRight) {
  auto* r = Engine::ServiceRegistry::Of(&unit);
  Log::Record(r, "ArenaBorder", NameOf(&unit));
  if (auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(&unit)) service->HitArenaBorder(unit, movingRight);
  // IUnit is not itself a component, so this cast crosses to the component side of the same
  // object. It gives null for a unit that is no component, and the border step is then skipped.
  auto* comp = dynamic_cast<Engine::Component*>(&unit);
  auto* combat = comp ? comp->GetComponent<UnitCombat>() : nullptr;
  Engine::World* w = comp ? comp->world() : nullptr;
  if (!combat || !w) return;
  if (Core::Border* border = Core::Border::Facing(*w, movingRight)) border->HandleCollision(combat, true);
}

void S::RestartStringWrap(IUnit& unit, float delay, float simSpeed) {
  if (auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(&unit)) service->RestartStringWrap(unit, delay, simSpeed);
}

Engine::Component* S::EffectHost() {
  auto* service = Engine::ServiceRegistry::Find<IHitStateServices>(nullptr);
  return service ? service->EffectHost() : nullptr;
}

// The second argument is matched against whatever the call recorded there: a unit name for unit
// calls, but an effect or feedback type for the others, as in Count("Effect", "DazeEffect").
int S::Count(std::string_view what, std::string_view unit) { return Log::Count(what, unit); }

void S::Reset() { Log::Reset(); }

// The sound plays for one unit while the audio type may come from another's playstyle. Missing
// parts fall back separately: with no playstyle and no core module the request is for Default
// audio and a Normal attack.
void PlayAttackTableSound(IUnit* player, AttackSoundType type, const IUnit* audioOf, const Core::AttackConfig& config) {
  const BaseCharacterPlaystyleSO* ps = audioOf ? audioOf->Playstyle() : nullptr;
  const CharacterAudioType audio = ps ? ps->AudioConfiguration().audioType : CharacterAudioType::Default;
  const Attacks::CoreModule* core = config.CoreModule();
  S::PlayAttackSound(player, type, audio, core ? core->attackType : AttackType::Normal);
}

}  // namespace Core::Character
