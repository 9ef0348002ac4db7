/*
 * Refuses hits beyond a set count through a predicate registered with the dealer. Start adds the
 * predicate, OnEnable may clear the tallies, and OnDestroy removes it. Asking is what counts: each
 * query can use up a hit.
 */
#include "game/combat/AttackCountLimiter.h"

#include "engine/serialization/FieldVisitor.h"
#include "game/combat/AttackDealer.h"

namespace Core {

void AttackCountLimiter::Start() {
  // The designer's count stays: zeroing it here would refuse every later hit.
  if (auto* d = attackDealer.Get())
    token_ = d->CanAttackFunc().Add([this](Character::IUnit* u) { return AttackDealerOnOnAttack(u); });
}

void AttackCountLimiter::OnEnable() {
  if (!resetOnEnable) return;
  hitCount.clear();
  total = 0;
}

void AttackCountLimiter::OnDestroy() {
  // The predicate captures this object, so it must not outlive it in the dealer.
  if (auto* d = attackDealer.Get(); d && token_) d->CanAttackFunc().Remove(token_);
}

bool AttackCountLimiter::AttackDealerOnOnAttack(Character::IUnit* unit) {
  if (countCharactersIndividually) {
    auto it = hitCount.find(unit);
    if (it == hitCount.end()) {
      hitCount.emplace(unit, 1);
      return true;
    }
    if (it->second < count) {
      it->second += 1;
      return true;
    }
    return false;
  }
  // With a count of 2, queries one and two pass and the third is refused.
  total += 1;
  return total <= count;
}

void AttackCountLimiter::VisitFields(Engine::FieldVisitor& v) {
  v.Field("attackDealer", attackDealer);
  v.Field("count", count);
  v.Field("countCharactersIndividually", countCharactersIndividually);
  v.Field("resetOnEnable", resetOnEnable);
}

}  // namespace Core
