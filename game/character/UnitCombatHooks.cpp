// The unit's answers to attack modules and arena borders: its movement, animator bridge, grab
// handler and data, each with a safe answer when the part is missing.
#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/Controller.h"
#include "game/character/InputController.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"

#include "game/fx/EffectSO.h"
#include "game/character/WeaponViews.h"
#include "game/combat/IGrappleHandler.h"
#include "game/roster/ArmouredBehaviours.h"

namespace Core::Character {

namespace {
// Both helpers take a const unit but return a mutable part, so const queries and setters can share
// them. Null stands for a missing unit as well as a missing part, which leaves callers a single
// test.
CharacterMovement* MovementOf(const UnitCombat& c) {
  Unit* u = c.MyUnit();
  return u ? u->MyCharacterMovement() : nullptr;
}
AnimatorController* BridgeOf(const UnitCombat& c) {
  Unit* u = c.MyUnit();
  return u ? u->Animator() : nullptr;
}
}  // namespace

Core::IGrappleHandler* UnitCombat::GrappleHandler() const {
  // Searched on each call, so callers get the handler as it is now and must expect null for a unit
  // that has none.
  return gameObject()->GetComponentInChildren<Core::IGrappleHandler>(true);
}
void UnitCombat::BreakFreeOfGrab() {
  if (auto* g = GrappleHandler()) g->BreakFromGrapple();
}
bool UnitCombat::CanUseExternalForce() const {
  auto* m = MovementOf(*this);
  // Without a movement the answer is true, unlike most fallbacks here: nothing has forbidden the
  // force.
  return !m || m->CanUseExternalForce;
}
void UnitCombat::SetCanUseExternalForce(bool value) {
  if (auto* m = MovementOf(*this)) m->CanUseExternalForce = value;
}
void UnitCombat::ForceFlip(Engine::Vector3 direction) {
  if (auto* m = MovementOf(*this)) m->ForceFlip(direction);
}
void UnitCombat::StopConstantSpeedInstance() {
  if (auto* m = MovementOf(*this)) m->StopConstantSpeedInstance();
}
void UnitCombat::StopConstantSpeed() {
  // Goes through the unit, while StopConstantSpeedInstance acts on the movement directly; the two
  // are not interchangeable.
  if (Unit* u = MyUnit()) u->StopConstantSpeed();
}
bool UnitCombat::HasActiveConstantSpeed() const {
  auto* m = MovementOf(*this);
  return m && m->HasActiveConstantSpeedBehaviour();
}
void UnitCombat::BounceX() {
  if (auto* m = MovementOf(*this)) m->BounceX();
}
Engine::Vector3 UnitCombat::MovementVelocity() const {
  auto* m = MovementOf(*this);
  if (!m) return {};
  // A running push is the movement's velocity while it lasts.
  return m->HasActiveConstantSpeedBehaviour() ? m->speedInstance.velocity : m->Velocity;
}
void UnitCombat::SetCollisionVector(Engine::Vector3 v) {
  if (auto* m = MovementOf(*this)) m->CollisionVector = v;
}
Core::BoundsInteraction UnitCombat::CurrentBoundsInteraction() const {
  auto* m = MovementOf(*this);
  return m ? m->CurrentBoundsInteraction : Core::BoundsInteraction::none;
}
void UnitCombat::TeleportNow(Engine::Vector3 position) {
  if (Unit* u = MyUnit()) u->TeleportNow(position);
}
void UnitCombat::SetDizzy() {
  if (auto* b = BridgeOf(*this)) b->Dizzy = true;
}
void UnitCombat::SetHitTrigger(int trigger, float minHitResetTime, bool sync, bool soft) {
  // Takes a trigger number where UnitCombat::SetHit takes an attack config; both end in the
  // bridge's SetHit.
  if (auto* b = BridgeOf(*this)) b->SetHit(trigger, minHitResetTime, sync, soft);
}
void UnitCombat::SyncNormalizedTime(Core::ICombatUnit& other, int frameOffset) {
  auto* mine = BridgeOf(*this);
  // The bridge is not part of the ICombatUnit interface, so the other side must really be a
  // UnitCombat. Any other implementation makes the call do nothing.
  auto* theirs = dynamic_cast<UnitCombat*>(&other);
  auto* theirBridge = theirs ? BridgeOf(*theirs) : nullptr;
  if (mine && theirBridge) mine->SyncNormalizedTime(*theirBridge, frameOffset);
}
bool UnitCombat::OnGroundNowOrLastFrame() const {
  auto* m = MovementOf(*this);
  // A unit without a movement counts as grounded, in line with its DistanceToGround of 0.
  // WasGrounded stretches the answer by a frame, so a unit that has just left the ground still
  // passes.
  return !m || m->Grounded() || m->WasGrounded;
}
void UnitCombat::SetGrabImmune(float time) {
  if (Unit* u = MyUnit()) u->SetGrabImmune(time);
}
bool UnitCombat::AttackWasSuccessful() const {
  auto* b = BridgeOf(*this);
  return b && b->LastAttackWasSuccesful();
}
void UnitCombat::ClearGrabbed() {
  if (auto* b = BridgeOf(*this)) b->Grabbed = false;
}
void UnitCombat::HoldPose() {
  Unit* u = MyUnit();
  Engine::Animator* a = u ? u->MyAnimator() : nullptr;
  if (!a) return;
  const Engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  // Plays the current state again from the point it has reached: at a normalized time of 0.4 it
  // goes on from 0.4. Leaving out the time would lose that position.
  a->Play(info.nameHash, 0, info.normalizedTime);
}
float UnitCombat::AttackHeight(AttackPos pos) const {
  Unit* u = MyUnit();
  auto* p = u ? u->MyCharacterPlaystyle() : nullptr;
  return p ? p->GetAttackHeight(pos) : 0.f;
}
std::shared_ptr<EffectSO> UnitCombat::RouteEffect(const std::shared_ptr<EffectSO>& effect) const {
  Unit* u = MyUnit();
  // Without a router the effect comes back unchanged, so callers can use the result directly in
  // either case.
  return u && u->effectRouter ? u->effectRouter->Get(effect) : effect;
}

const CharacterSO* UnitCombat::CharacterAsset() const {
  Unit* u = MyUnit();
  // The caller gets no share in the asset's ownership, so the pointer is for use at once, not for
  // keeping.
  return u ? u->GetCharacterSO().get() : nullptr;
}
Core::Character::CharacterName UnitCombat::CharacterName() const {
  Unit* u = MyUnit();
  auto* p = u ? u->MyCharacterPlaystyle() : nullptr;
  return p ? p->CharacterName : Core::Character::CharacterName::None;
}
bool UnitCombat::HasMoveController() const {
  Unit* u = MyUnit();
  // Asks for the unit's Controller, the one Gamepad goes through, not the CharacterController that
  // MoveController moves. One can be present without the other.
  return u && u->MyController();
}
Engine::Gamepad* UnitCombat::Gamepad() const {
  Unit* u = MyUnit();
  Controller* c = u ? u->MyController() : nullptr;
  // Each link may be missing, for instance on a unit with a controller but no player input, and
  // then the result is null.
  InputController* ic = c ? c->PlayerController() : nullptr;
  return ic ? ic->Gamepad() : nullptr;
}
bool UnitCombat::InHurricaneHit() const {
  Unit* u = MyUnit();
  auto* s = u && u->States() ? u->States()->CurrentState(0) : nullptr;
  return dynamic_cast<BasicCharacterBehaviour::HurricaneGetHit*>(s) != nullptr;
}
bool UnitCombat::HitBoxBounds(Engine::Bounds& out) const {
  Unit* u = MyUnit();
  Engine::BoxCollider* box = u ? u->MyHitBox() : nullptr;
  // On false `out` keeps whatever the caller had in it, so the result must be checked before the
  // bounds are read.
  if (!box) return false;
  out = box->bounds();
  return true;
}
void UnitCombat::UseHeldWeapon() {
  Unit* u = MyUnit();
  IWeaponManagerView* w = u ? u->MyWeaponManager() : nullptr;
  if (!w) return;
  // The move type has to be set before UseWeapon, which takes no argument that could name it.
  w->SetWeaponInUse(MoveType::A);
  w->UseWeapon();
}
bool UnitCombat::HasArmouredBehaviour() const {
  Unit* u = MyUnit();
  auto* b = u ? u->MyCharacterBehaviour() : nullptr;
  // The list of armoured types is fixed here. A new behaviour counts only if it derives from one
  // of these two or gets its own cast.
  return dynamic_cast<Ombrak::Character::KnightBehaviour*>(b) || dynamic_cast<Ombrak::Character::KingZarutsBehaviour*>(b);
}
bool UnitCombat::OnBonusLevel() const {
  // Without a game service the level counts as an ordinary one.
  auto* game = Engine::ServiceRegistry::Find<IGameService>(this);
  return game && game->IsBonusLevel();
}

}  // namespace Core::Character
