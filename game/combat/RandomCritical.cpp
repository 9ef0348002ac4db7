/*
 * Rolls whether an opened hit window deals critical damage. A win only sets the flag on the dealer
 * and a loss leaves it as it was, so a dealer stays critical until DisableCritical or another
 * caller clears it.
 */
#include "game/combat/RandomCritical.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/combat/AttackDealer.h"

namespace Core {

ENGINE_REGISTER_CLASS(RandomCritical, "Core.RandomCritical");

void RandomCritical::Awake() { random.Seed(Engine::Random::Stream().NextU32()); }

void RandomCritical::CriticalRandomizer(AttackDealer* attacker) {
  if (!attacker || !enableSmashCrushEffect || !canRandomCrit) return;
  const int n = random.Range(1, 10001);
  // One percent is worth 100 draws: a criticalChance of 1 wins for n from 1 to 100, and 0 can't
  // win.
  if (criticalChance * 100 >= n) attacker->SetIsCriticalDamage(true);
}

void RandomCritical::DisableCritical(AttackDealer* attacker) {
  canRandomCrit = false;
  if (attacker) attacker->SetIsCriticalDamage(false);
}

void RandomCritical::VisitFields(Engine::FieldVisitor& v) {
  Engine::Component::VisitFields(v);
  v.Field("criticalChance", criticalChance);
  v.Field("canRandomCrit", canRandomCrit);
  v.Field("enableSmashCrushEffect", enableSmashCrushEffect);
}

}  // namespace Core
