/*
 * Wires a unit's hitboxes to combat and answers combat's questions about that unit by passing them
 * on to its movement, animator bridge, state machine and stats. Awake caches the unit and the
 * attack dealer; before that, or when a part is missing, the queries fall back to neutral values
 * and the commands do nothing. A received hit comes in as a record through ReceiveAttack and as an
 * animation change through SetHit. Update keeps a knock-back moving for a limited time when hit
 * modules run on reception.
 */
#include "game/character/UnitCombat.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Controller.h"
#include "game/character/HitReception.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/IGrappleStatus.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(UnitCombat, "Core.Character.UnitCombat");
// The clips' events reach the unit, which hands them on here.

void UnitCombat::DisableAttackCollider() {
  if (auto* d = dealer_.Get()) d->DisableAttackCollider();
}

void UnitCombat::SetAttackCollider() {
  if (auto* d = dealer_.Get()) d->OnSetCollider();
}

Unit* UnitCombat::MyUnit() const { return unit_.Get(); }

void UnitCombat::Awake() {
  unit_ = GetComponent<Unit>();
  dealer_ = nullptr;  // a copy finds its own parts
  for (auto* box : gameObject()->GetComponentsInChildren<Engine::BoxCollider>(true)) {
    auto* go = box->gameObject();
    // The first box found on the attack layer gets the dealer. A further one fails this test, and
    // the body test too, so this loop leaves it as it is.
    if (go->layer() == CharacterTemplate::AttackHitboxLayer && !dealer_) {
      auto* d = go->GetComponent<Core::AttackDealer>();
      // A dealer that is already there keeps the collider it was set up with; only one added here
      // has to be told its box.
      if (!d) {
        d = go->AddComponent<Core::AttackDealer>();
        d->AttackCollider = box;
      }
      d->SetUnitCache(this);
      dealer_ = d;
      auto* r = go->GetComponent<HitReception>();
      if (!r) r = go->AddComponent<HitReception>();
      r->owner = this;
      // Tells this receiver apart from those on the body layer, which report to the same owner.
      r->attackHitbox = true;
    } else if (go->layer() == CharacterTemplate::BodyHitboxLayer) {
      // Unlike the dealer, a receiver goes on each body-layer box, so a body made of several boxes
      // still reports to one unit.
      auto* r = go->GetComponent<HitReception>();
      if (!r) r = go->AddComponent<HitReception>();
      r->owner = this;
    }
  }
}

std::string UnitCombat::UnitName() const { return gameObject()->name(); }
Engine::Vector3 UnitCombat::UnitPosition() const { return transform()->position(); }
float UnitCombat::VisualDirectionX() const {
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  // Without a movement the unit counts as facing positive x, so a caller multiplying by this never
  // gets zero from the fallback.
  return m ? m->currentVisualDirection.x : 1.f;
}
bool UnitCombat::ShowsHit() const {
  auto* u = MyUnit();
  return u && u->Animator() && u->Animator()->IsHit;
}
bool UnitCombat::IsSoftImmune() const {
  auto* u = MyUnit();
  return u && u->SoftImmune();
}
bool UnitCombat::Grabbed() const {
  auto* u = MyUnit();
  return u && u->Animator() && u->Animator()->Grabbed;
}
bool UnitCombat::InAttackState() const {
  auto* u = MyUnit();
  auto* s = u && u->States() ? u->States()->CurrentState(0) : nullptr;
  // The cast gives null for a null state as well as for one of another type, so a unit without a
  // state machine is simply not attacking. States derived from AttackState count as well. The next
  // two tests work the same way.
  return dynamic_cast<BasicCharacterBehaviour::AttackState*>(s) != nullptr;
}
bool UnitCombat::InBossJumpState() const {
  auto* u = MyUnit();
  auto* s = u && u->States() ? u->States()->CurrentState(0) : nullptr;
  return dynamic_cast<BasicCharacterBehaviour::BossJump*>(s) != nullptr;
}
bool UnitCombat::InStandUpState() const {
  auto* u = MyUnit();
  auto* s = u && u->States() ? u->States()->CurrentState(0) : nullptr;
  return dynamic_cast<BasicCharacterBehaviour::StandupState*>(s) != nullptr;
}
void UnitCombat::SetCurrentBoundsInteraction(Core::BoundsInteraction b) {
  auto* u = MyUnit();
  if (auto* m = u ? u->MyCharacterMovement() : nullptr) m->CurrentBoundsInteraction = b;
}
float UnitCombat::DistanceToGround() const {
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  return m ? m->DistanceToGround : 0.f;
}
// The bridge's measured velocity: an attack's entry zeroes the movement's own before its
// start modules ask.
Engine::Vector3 UnitCombat::VelocityVector() const {
  auto* u = MyUnit();
  auto* b = u ? u->Animator() : nullptr;
  return b ? b->VelocityVector : Engine::Vector3{};
}
void UnitCombat::StartConstantSpeed(const Core::ConstantSpeedInstance& motion, bool startImmediately) {
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  if (!m) return;
  m->StartConstantSpeed(motion, startImmediately);
  // The window lasts at least half a second: at time 10, a stopTime of 0.2 sustains until 10.5 and
  // one of 1.2 until 11.2.
  if (HitModulesOnReception) sustainUntil_ = Engine::Time::time() + std::max(motion.stopTime, 0.5f);
}

void UnitCombat::Update() {
  // Holds the knock-back on while no hit state does it.
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  // The motion can end before the window does, so both are checked. The initial -1 keeps this off
  // until StartConstantSpeed opens a window.
  if (m && Engine::Time::time() < sustainUntil_ && m->HasActiveConstantSpeedBehaviour()) {
    m->SustainConstantSpeed();
    m->UpdateMove(false);  // once per frame: a state that moves the unit later is not doubled
  }
}
bool UnitCombat::MoveController(Engine::Vector3 delta) {
  auto* u = MyUnit();
  auto* cc = u ? u->MyCharacterController() : nullptr;
  // False tells the caller that nothing was moved and that it has to place the unit some other
  // way.
  if (!cc || !cc->IsActiveAndEnabled()) return false;
  cc->Move(delta);
  return true;
}
const Core::AttackInstance* UnitCombat::EnemyAttackInstance() const {
  // The stored record outlives the hit, so it is hidden once the bridge no longer shows one;
  // ReceivedAttack returns it regardless. Don't keep the raw pointer, as a later ReceiveAttack can
  // free what it points to.
  return ShowsHit() ? enemyAttackInstance.get() : nullptr;
}
Team* UnitCombat::UnitTeam() const {
  auto* u = MyUnit();
  return u ? u->MyTeam() : nullptr;
}
Character::IPlayerSlotCredit* UnitCombat::UnitPlayerSlot() const {
  Unit* u = MyUnit();
  return u ? u->MyPlayerSlot() : nullptr;
}

bool UnitCombat::IsPlayer() const {
  auto* u = MyUnit();
  return u && u->IsPlayer();
}
BaseCharacterStats* UnitCombat::Stats() const {
  auto* u = MyUnit();
  return u ? u->MyStats() : nullptr;
}

bool UnitCombat::IsPredictedTobeGrappled() const {
  // Searched on each call instead of cached in Awake, so a component added later is found too.
  auto* g = gameObject()->GetComponentInChildren<Core::IGrappleStatus>(true);
  return g && g->IsPredictedTobeGrappled();
}
bool UnitCombat::IsGrappling() const {
  auto* g = gameObject()->GetComponentInChildren<Core::IGrappleStatus>(true);
  return g && g->IsGrappling();
}
void UnitCombat::SetImmune(float time) {
  if (auto* u = MyUnit()) u->SetImmune(time);
}
void UnitCombat::SustainMotion(bool treeWillUpdate) {
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  if (!m) return;
  m->SustainConstantSpeed();
  m->UpdateMove(treeWillUpdate);
}
bool UnitCombat::LastAttackLanded() const {
  auto* u = MyUnit();
  auto* b = u ? u->Animator() : nullptr;
  // Wider than AttackWasSuccessful, which leaves out the bridge's hit trigger.
  return b && (b->LastAttackWasSuccesful() || b->HitTrigger());
}
void UnitCombat::ReceiveAttack(std::shared_ptr<Core::AttackInstance> record) {
  // A null or invalid record leaves the previous one in place.
  if (record && record->IsValid()) enemyAttackInstance = std::move(record);
}
void UnitCombat::SetHit(const Core::AttackConfig* config, float minHitResetTime, bool sync, bool soft) {
  auto* u = MyUnit();
  if (auto* b = u ? u->Animator() : nullptr) b->SetHit(config, minHitResetTime, sync, soft);
}

}  // namespace Core::Character
