/*
 * Sets up hitboxes that stand on their own in the stage and answers who gets credit for their
 * hits. Both kinds restore their collider's placed state after the base Awake, and
 * ObjectAttackDealer can also run its attack's start hooks whenever it is enabled.
 */
#include "game/combat/ObjectAttackDealer.h"

#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/ICombatUnit.h"

namespace Core {

ENGINE_REGISTER_CLASS(ObjectAttackDealer, "Core.ObjectAttackDealer");
ENGINE_REGISTER_CLASS(EnemyObjectAttackDealer, "Core.EnemyObjectAttackDealer");

// Credit goes to the external user's slot; with no such user there is none.
Character::IPlayerSlotCredit* ObjectAttackDealer::MyPlayerSlot() const {
  auto* e = externalUser();
  return e ? e->UnitPlayerSlot() : nullptr;
}

void ObjectAttackDealer::Awake() {
  if (!AttackCollider) AttackCollider = GetComponent<Engine::BoxCollider>();
  // Must be read before the base Awake, which may switch the volume off; afterwards the placed
  // state would be lost.
  const bool placedOn = AttackCollider && AttackCollider->IsEnabled();
  AttackDealer::Awake();
  if (placedOn) SwitchCollider(true);
}

void ObjectAttackDealer::OnEnable() {
  if (!startAttackOnEnable || !attackConfig) return;
  // The owning unit may be none (a prop of the stage): start modules accept that.
  auto cfg = attackConfig;
  ICombatUnit* owner = unit();
  std::vector<IOnAttackStart*> hooks;
  if (cfg->TryGetModules(hooks))
    for (auto* h : hooks) h->OnAttackStart(owner);
}

void ObjectAttackDealer::VisitFields(Engine::FieldVisitor& v) {
  AttackDealer::VisitFields(v);
  v.Field("onHit", onHit);
  v.Field("startAttackOnEnable", startAttackOnEnable);
  // A missing team is stored as -1, and any negative number read back means no team. Reading
  // builds a new Team object from the number instead of sharing one.
  int team = myTeam ? myTeam->value : -1;
  v.Field("myTeam", team);
  if (v.IsReading()) myTeam = team >= 0 ? std::make_shared<Character::Team>(team, nullptr) : nullptr;
}

void EnemyObjectAttackDealer::Awake() {
  if (!AttackCollider) AttackCollider = GetComponent<Engine::BoxCollider>();
  // Same order as in ObjectAttackDealer: note the placed state, run the base, then switch on
  // again.
  const bool placedOn = AttackCollider && AttackCollider->IsEnabled();
  AttackDealer::Awake();
  if (placedOn) SwitchCollider(true);
}

void EnemyObjectAttackDealer::VisitFields(Engine::FieldVisitor& v) {
  AttackDealer::VisitFields(v);
  v.Field("lookRight", lookRight);
}

}  // namespace Core
