/*
 * Moves a prop from the scene to a character and back again by a drop or a throw. Use registers
 * the prop with the unit's weapon manager and remembers the unit in tempUnit; the weapon slot
 * later calls Unequip to let go or UseWeapon to throw. A throw arms the prop's own hitbox in the
 * holder's name, returns the prop to the parent recorded in Awake and starts a constant-speed
 * flight. Reset disarms the hitbox and makes the prop usable again. Both classes follow this path,
 * but the picked-up prop is attached to a hand socket while the grabbed one is held through the
 * grapple handlers.
 */
#include "game/stage/props/CarriedProps.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/stage/props/Activators.h"
#include "game/stage/props/InteractiveObject.h"

namespace Core {

ENGINE_REGISTER_CLASS(PickAndThrow, "Core.PickAndThrow");
ENGINE_REGISTER_CLASS(GrabAndThrow, "Core.GrabAndThrow");

namespace {

// A prop without a Destroyable is left alone, so unbreakable props can be carried too.
void SetDestroyable(Engine::Component& prop, bool on) {
  if (auto* d = prop.GetComponent<Destroyable>()) d->SetActive(on);
}

// Switches the prop's hitbox on for a throw or off for a reset. Team and user are set before the
// dealer goes active, so the holder's side is in place when hits start. Switching off ignores the
// holder, which is why Reset can pass null. Arming without a holder still enables the hitbox but
// leaves the team and user as they were.
void ArmHitbox(ObjectAttackDealer* d, Character::Unit* holder, bool on) {
  if (!d) return;
  if (on && holder && holder->MyTeam())
    d->SetTeam(std::make_shared<Character::Team>(holder->MyTeam()->value, nullptr));
  if (on && holder) d->SetExternalUser(holder->MyCombat());
  d->SetActive(on);
  if (auto* c = d->AttackCollider.Get()) c->SetEnabled(on);
}

void BackToParent(Engine::Transform& t, Engine::Transform* parent) {
  // Changing parents can alter the local scale, so it is kept and put back to hold the prop's size
  // relative to its new parent.
  const Engine::Vector3 scale = t.localScale();
  t.SetParent(parent, true);
  t.SetLocalScale(scale);
}

// The carried props fly straight, bounce off the floor and keep going until they meet something.
ConstantSpeedInstance ThrowMotion(Engine::Vector3 velocity, Engine::Vector3 at) {
  return ConstantSpeedInstance(velocity, at, 0, 0, 1, {10, 10}, 0.1f, 100, false, false, nullptr);
}

Character::CharacterName HeroOf(const Character::Unit* u) {
  const auto so = u ? u->GetCharacterSO() : nullptr;
  // Any missing link gives None, which also matches an offset entry whose character was left at
  // None.
  return so && so->playstyle ? so->playstyle->CharacterName : Character::CharacterName::None;
}

bool FacesLeft(const Character::Unit* u) {
  const Character::CharacterMovement* m = u ? u->MyCharacterMovement() : nullptr;
  // Without a unit or movement component the answer is false, so such a throw goes to the right.
  return m && m->LooksLeft();
}

}  // namespace

// ---- pick and throw ---------------------------------------------------------------------------

PickAndThrow::PickAndThrow(const PickAndThrow& o)
    : InteractiveAction(o),
      trigger(o.trigger),
      dealer(o.dealer),
      speed(o.speed),
      onPick(o.onPick),
      onThrow(o.onThrow),
      offset(o.offset),
      offsetOnThrow(o.offsetOnThrow),
      characterOffsetsOnThrow(o.characterOffsetsOnThrow),
      weaponType(o.weaponType),
      isSword(o.isSword),
      isKnife(o.isKnife) {}

bool PickAndThrow::CharacterOffset::GetOffset(Character::CharacterName name, Engine::Vector2& outOffset) const {
  if (name == character) {
    outOffset = offset;
    return true;
  }
  // A miss clears the output, so callers must go by the return value; UseWeapon passes a scratch
  // variable to protect its default offset.
  outOffset = {};
  return false;
}

// Covers the scene values only. Carrying state such as used, tempUnit and rotate is left out, as
// it is from the copy constructor, so a copy starts out free and with a weapon view pointing to
// itself.
void PickAndThrow::VisitFields(Engine::FieldVisitor& v) {
  InteractiveAction::VisitFields(v);
  v.Field("trigger", trigger);
  v.Field("dealer", dealer);
  v.Field("speed", speed);
  v.Field("onPick", onPick);
  v.Field("onThrow", onThrow);
  v.Field("offset", offset);
  v.Field("offsetOnThrow", offsetOnThrow);
  v.Field("characterOffsetsOnThrow", characterOffsetsOnThrow);
  v.Field("weaponType", weaponType);
  v.Field("isSword", isSword);
  v.Field("isKnife", isKnife);
}

void PickAndThrow::Awake() {
  InteractiveAction::Awake();
  // Recorded before any pick-up changes the parent; drops and throws both return here. A prop at
  // the scene root records null and goes back to having no parent.
  defaultParent = transform()->parent();
}

bool PickAndThrow::CanUse() const {
  const ObjectAttackDealer* d = dealer.Get();
  // The dealer is active from the throw until Reset, so a prop in flight cannot be used; one
  // without a dealer is not held back.
  return !d || !d->Active();
}

std::shared_ptr<AttackConfig> PickAndThrow::UsedAttackConfig() const {
  const ObjectAttackDealer* d = dealer.Get();
  return d ? d->AttackConfig() : nullptr;
}

void PickAndThrow::Use(Character::Unit* unit) {
  // used guards against a second pick-up while the prop is in a hand.
  if (used || !unit) return;
  if (Weapons::WeaponManager* m = unit->Weapons()) m->RegisterWeapon(AsWeapon(), true);
  tempUnit = unit;
  if (ObjectAttackDealer* d = dealer.Get()) d->SetExternalUser(unit->MyCombat());
  Engine::Transform* socket = nullptr;
  if (auto* holder = unit->WeaponHolderComponent()) socket = holder->GetTransform(static_cast<int>(weaponType));
  // The socket for this weapon type is preferred, with the unit's general weapon holder as the
  // fallback. If neither exists the prop keeps its place but still counts as picked up.
  if (!socket) socket = unit->MyWeaponHolder();
  if (socket) {
    const Engine::Vector3 scale = transform()->localScale();
    transform()->SetParent(socket, false);
    transform()->SetLocalPosition({offset.x, offset.y, 0});
    transform()->SetLocalRotation(Engine::Quaternion::identity());
    transform()->SetLocalScale(scale);
  }
  used = true;
  // Hits must not break the prop while it is in the hand.
  SetDestroyable(*this, false);
  onPick.Invoke();
}

void PickAndThrow::Unequip() {
  used = false;
  InteractiveObject* obj = Obj();
  if (obj) {
    // The object is reset before the prop is moved, so the drop starts from its restored state and
    // collider.
    obj->ResetAll(false);
    obj->ResetCollider();
  }
  BackToParent(*transform(), defaultParent.Get());
  const Character::Unit* holder = tempUnit.Get();
  const Engine::Vector3 at = holder ? holder->transform()->position() : transform()->position();
  // The drop starts above the holder: from (3, 0, 0) it begins at (3, 2, 0.01). If the holder is
  // gone, the prop's own position is used.
  transform()->SetPosition(at + Engine::Vector3{0, 2, 0} + dropOffset);
  if (obj) obj->StartDropSpeed();
}

bool PickAndThrow::UseWeapon() {
  Character::Unit* holder = tempUnit.Get();
  ArmHitbox(dealer.Get(), holder, true);
  BackToParent(*transform(), defaultParent.Get());
  // A hero's own entry wins even when it is zero: he throws from the hand itself.
  Engine::Vector2 jump = offsetOnThrow;
  const Character::CharacterName hero = HeroOf(holder);
  for (const auto& c : characterOffsetsOnThrow) {
    Engine::Vector2 own;
    if (c.GetOffset(hero, own)) {
      jump = own;
      break;
    }
  }
  transform()->SetPosition(transform()->position() + Engine::Vector3{jump.x, jump.y, 0});
  const bool left = FacesLeft(holder);
  // The identity rotation faces left, so a throw to the right turns the sword by 180 around the y
  // axis.
  if (isSword) transform()->SetRotation(left ? Engine::Quaternion::identity() : Engine::Quaternion::Euler(0, 180, 0));
  if (isKnife) {
    rotate = true;
    rotateRight = !left;
  }
  onThrow.Invoke();
  // Activated and Destroyed ignore an inactive action, so the thrown prop cannot be picked up
  // through them until Reset restores the saved state.
  SetActive(false);
  if (InteractiveObject* obj = Obj())
    obj->StartConstantSpeed(ThrowMotion({left ? -speed.x : speed.x, speed.y, speed.z}, transform()->position()), 1000);
  return true;
}

void PickAndThrow::Reset(bool hard) {
  Engine::Log::Info("Reset {0}", gameObject()->name());
  used = false;
  InteractiveAction::Reset(hard);
  ArmHitbox(dealer.Get(), nullptr, false);
  // The prop's own collider is separate from the dealer's AttackCollider, so it is enabled again
  // here after ArmHitbox has switched the other off.
  if (auto* c = GetComponent<Engine::Collider>()) c->SetEnabled(true);
}

void PickAndThrow::Update() {
  // Scaled by the frame time to spin at the same rate at any frame rate: a 0.02 second frame turns
  // it by 40.96, negative for a throw to the right.
  if (rotate) transform()->Rotate({0, 0, (rotateRight ? -2048.f : 2048.f) * Engine::Time::deltaTime()});
}

// ---- grab and throw ---------------------------------------------------------------------------

void GrabAndThrow::VisitFields(Engine::FieldVisitor& v) {
  InteractiveAction::VisitFields(v);
  v.Field("trigger", trigger);
  v.Field("dealer", dealer);
  v.Field("speed", speed);
}

void GrabAndThrow::Awake() {
  InteractiveAction::Awake();
  defaultParent = transform()->parent();
}

bool GrabAndThrow::CanUse() const {
  const ObjectAttackDealer* d = dealer.Get();
  return !d || !d->Active();
}

std::shared_ptr<AttackConfig> GrabAndThrow::UsedAttackConfig() const {
  const ObjectAttackDealer* d = dealer.Get();
  return d ? d->AttackConfig() : nullptr;
}

// The prop takes part as if it were an opponent, so it needs a GrappleHandler among its children,
// and one that is already held by someone is refused. Unlike PickAndThrow, used stays false while
// the prop is carried and is set only by the throw.
void GrabAndThrow::Use(Character::Unit* unit) {
  if (used || !unit) return;
  auto* own = GetComponentInChildren<GrappleHandler>(true);
  if (!own || !own->LiveAttackers().empty()) return;
  auto* grab = dynamic_cast<GrappleHandler*>(unit->MyGrappleHandler());
  if (grab) grab->SetEnemyToGrapple(own);
  if (auto* bridge = unit->Animator()) bridge->GrabbingItem = true;
  if (Weapons::WeaponManager* m = unit->Weapons()) m->RegisterGrabbedItem(AsWeapon(), true);
  // Remembered so that Unequip and UseWeapon can clear GrabbingItem on the same unit.
  tempUnit = unit;
  // The holder takes hold on his next frame: the prop is his candidate until then.
  if (grab && (grab->IsGrappling() || grab->EnemyToGrapple() == own)) SetDestroyable(*this, false);
}

// Only ends the carrying state: the flag on the animator is cleared and the prop can be broken
// again. It is neither moved nor given a new parent here.
void GrabAndThrow::Unequip() {
  if (Character::Unit* holder = tempUnit.Get())
    if (auto* bridge = holder->Animator()) bridge->GrabbingItem = false;
  SetDestroyable(*this, true);
}

bool GrabAndThrow::UseWeapon() {
  // Breakable again before it leaves the holder, so the prop can be destroyed in flight.
  SetDestroyable(*this, true);
  Character::Unit* holder = tempUnit.Get();
  if (holder)
    if (auto* bridge = holder->Animator()) bridge->GrabbingItem = false;
  ArmHitbox(dealer.Get(), holder, true);
  BackToParent(*transform(), defaultParent.Get());
  used = true;
  // Vava throws it ahead of him; every other hero over his shoulder, behind him.
  const bool left = FacesLeft(holder);
  const float forward = left ? -speed.x : speed.x;
  // With speed.x 8 and the holder facing right, Vava gives 8 and any other hero -8; facing left
  // swaps the signs. A missing holder counts as another hero facing right, so the result is -8.
  const float x = HeroOf(holder) == Character::CharacterName::Vava ? forward : -forward;
  if (InteractiveObject* obj = Obj())
    obj->StartConstantSpeed(ThrowMotion({x, speed.y, speed.z}, transform()->position()), 1000);
  return true;
}

void GrabAndThrow::Reset(bool hard) {
  Engine::Log::Info("Reset {0}", gameObject()->name());
  used = false;
  InteractiveAction::Reset(hard);
  // Ends the throw's hitbox, which also makes CanUse true again.
  ArmHitbox(dealer.Get(), nullptr, false);
  if (auto* c = GetComponent<Engine::Collider>()) c->SetEnabled(true);
}

}  // namespace Core
