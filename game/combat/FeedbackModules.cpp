#include "game/combat/FeedbackModules.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/character/HitStateServices.h"
#include "game/character/IUnit.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/ICombatUnit.h"

namespace Core::Attacks {

ENGINE_REGISTER_CLASS(SoundOnStart, "Core.Attacks.SoundOnStart");
ENGINE_REGISTER_CLASS(SoundOnHit, "Core.Attacks.SoundOnHit");
ENGINE_REGISTER_CLASS(EffectSpawnGeneric, "Core.Attacks.EffectSpawnGeneric");

namespace {
Character::IUnit* UnitOf(ICombatUnit* u) {
  Engine::Component* c = u ? u->UnitComponent() : nullptr;
  return c ? c->gameObject()->GetComponent<Character::IUnit>() : nullptr;
}
void Play(ICombatUnit* u, Character::AttackSoundType type) {
  Character::HitStateServices::PlayModuleSound(UnitOf(u), type);
}
}  // namespace

void SoundOnStart::OnAttackStart(ICombatUnit* attacker) { Play(attacker, Character::AttackSoundType::SoundOnStart); }

void SoundOnHit::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (!attacker || !victim) return;
  Play(attacker->unit(), Character::AttackSoundType::SoundOnHit);
}

}  // namespace Core::Attacks
