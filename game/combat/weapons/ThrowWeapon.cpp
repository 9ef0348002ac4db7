/*
 * Runs the flight of a thrown weapon as routines that move the transform frame by frame. Use calls
 * PrepareThrow, which passes the thrower to the attack dealer and detaches the weapon, then starts
 * a flight that ends on a timeout or once OnTriggerEnter sets `crashed`. A plain ThrowWeapon is
 * then deactivated, while a Case falls, blinks and is deactivated after that. OnEnable restores
 * the state for the next throw, so an object can be switched on again and reused.
 */
#include "game/combat/weapons/ThrowWeapon.h"

#include "engine/core/ClassRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/ICombatUnit.h"
#include "game/combat/weapons/ContactRules.h"

namespace Core::Weapons {

ENGINE_REGISTER_CLASS(ThrowWeapon, "Core.Weapons.ThrowWeapon");
ENGINE_REGISTER_CLASS(Case, "Core.Weapons.Case");

namespace {
constexpr float kMaxFlight = 4;
constexpr float kThrowHeight = 2;
constexpr int kBodyHitboxLayer = 7;

void SwitchHitbox(Core::AttackDealer* d, bool on) {
  if (auto* c = d ? d->AttackCollider.Get() : nullptr) c->SetEnabled(on);
}
}  // namespace

std::shared_ptr<Core::AttackConfig> ThrowWeapon::UsedAttackConfig() const {
  auto* d = attackDealer.Get();
  return d ? d->AttackConfig() : nullptr;
}

// Ends routines left from an earlier activation and closes the hitbox, so a reused weapon neither
// keeps flying nor deals damage while it waits to be picked up.
void ThrowWeapon::OnEnable() {
  used = false;
  crashed = false;
  uses = MaxUses;
  EnablePickupTrigger();
  SubscribeToItemManagerOnEneble();
  StopAllRoutines();
  SwitchHitbox(attackDealer.Get(), false);
}

// Asks the attack dealer, not user(): ResetParent has already cleared the user by the time the
// weapon is in flight.
Engine::Component* ThrowWeapon::ThrowerComponent() const {
  auto* d = attackDealer.Get();
  Core::ICombatUnit* u = d ? d->unit() : nullptr;
  return u ? u->UnitComponent() : nullptr;
}

// PrepareThrow switches `coll` off, so it has to come back on here along with the collider the
// base handles. While a unit holds the weapon both are left alone.
void ThrowWeapon::EnablePickupTrigger() {
  Weapon::EnablePickupTrigger();
  if (auto* c = coll.Get(); c && !user()) c->SetEnabled(true);
}

void ThrowWeapon::PrepareThrow() {
  used = true;
  // Read before ResetParent below, which clears the user; the facing and the dealer's unit both
  // depend on it.
  Character::Unit* thrower = user();
  // It flies the way the thrower faces, whatever the sign of the authored speed.
  auto* m = thrower ? thrower->MyCharacterMovement() : nullptr;
  flightSign_ = (m && m->LooksLeft()) ? -1.f : 1.f;
  if (auto* d = attackDealer.Get()) {
    d->SetUnit(thrower ? thrower->MyCombat() : nullptr);
    SwitchHitbox(d, true);
  }
  ResetParent();
  Engine::Vector3 p = transform()->position();
  // Each flight starts at the same height, wherever the hand was; Throw then changes only x.
  p.y = kThrowHeight;
  transform()->SetPosition(p);
  if (auto* c = coll.Get()) c->SetEnabled(false);
}

bool ThrowWeapon::Use() {
  if (Engine::Time::time() - lastUse < UseInterval) return false;
  PrepareThrow();
  StartRoutine(ThrowAndSwitchOff());
  return true;
}

// Moves until a crash or the timeout, then closes the hitbox. With velocity -10 and a thrower
// looking left, speed is 10 * -1 = -10, so it still flies left; over the full 4 seconds that is
// about 40 units.
Engine::Routine ThrowWeapon::Throw(float maxTime) {
  const float end = Engine::Time::time() + maxTime;
  const float speed = std::abs(velocity) * flightSign_;
  while (!crashed && Engine::Time::time() < end) {
    const float dt = Engine::Time::deltaTime();
    Engine::Vector3 p = transform()->position();
    p.x += speed * dt;
    transform()->SetPosition(p);
    transform()->Rotate({0, 0, rotateVelocity * dt});
    co_await Engine::NextFrame();
  }
  SwitchHitbox(attackDealer.Get(), false);
}

Engine::Routine ThrowWeapon::ThrowAndSwitchOff() {
  co_await Engine::WaitForRoutine(StartRoutine(Throw(kMaxFlight)));
  gameObject()->SetActive(false);
}

// Decides whether a contact ends the flight; it only sets `crashed`, and Throw sees that on its
// next pass. Contacts before the throw or after the crash are ignored, as are the weapon's own
// colliders and those whose parent is on the dealer's unit layer.
void ThrowWeapon::OnTriggerEnter(Engine::Collider* other) {
  if (!used || crashed || !other || !other->gameObject()) return;
  auto* d = attackDealer.Get();
  if (other == coll.Get() || (d && other == d->AttackCollider.Get())) return;
  Engine::Transform* parent = other->transform()->parent();
  if (parent && d && parent->gameObject()->layer() == d->MyUnitLayer()) return;
  // It leaves the thrower's hands inside his own volumes: they never stop it.
  if (Engine::Component* thrower = ThrowerComponent(); thrower && other->transform()->IsChildOf(thrower->transform()))
    return;
  // Of a character only the body stops it, where the hit lands.
  if (IsUnitsOuterVolume(*other)) return;
  switch (destroyOnHit) {
    case DestroyMode::OnAnythingHit: crashed = true; break;
    // A body hitbox on layer 7 leaves `crashed` false and the weapon flies on; a collider on
    // another layer that got past the checks above stops it.
    case DestroyMode::OnBackgroundHit: crashed = other->gameObject()->layer() != kBodyHitboxLayer; break;
    case DestroyMode::DoNotDestoy: break;
  }
}

void ThrowWeapon::VisitFields(Engine::FieldVisitor& v) {
  Weapon::VisitFields(v);
  v.Field("attackDealer", attackDealer);
  v.Field("coll", coll);
  v.Field("velocity", velocity);
  v.Field("rotateVelocity", rotateVelocity);
  v.Field("destroyOnHit", destroyOnHit);
}

// ---- Case ------------------------------------------------------------------------------------

void Case::Equip(Character::Unit* unit) {
  Weapon::Equip(unit);
  if (auto* r = renderer.Get(); r && inHandSprite) r->SetSprite(inHandSprite);
}

void Case::OnEnable() {
  ThrowWeapon::OnEnable();
  if (auto* r = renderer.Get()) {
    r->SetEnabled(true);
    if (ontheGroundSprite) r->SetSprite(ontheGroundSprite);
  }
}

// Repeats the base steps instead of calling them, because ThrowWeapon::Use would start the routine
// that deactivates the object right after the flight.
bool Case::Use() {
  if (Engine::Time::time() - lastUse < UseInterval) return false;
  PrepareThrow();
  StartRoutine(CaseFlight());
  return true;
}

// Each stage waits for the one before it, since Throw and FallOnTheGround both write the position
// and must not overlap.
Engine::Routine Case::CaseFlight() {
  co_await Engine::WaitForRoutine(StartRoutine(Throw(kMaxFlight)));
  co_await Engine::WaitForRoutine(StartRoutine(FallOnTheGround()));
  if (auto* r = renderer.Get(); r && ontheGroundSprite) r->SetSprite(ontheGroundSprite);
  // The flight and the fall both spin the transform, so the rotation is cleared before the case
  // lies still.
  transform()->SetRotation(Engine::Quaternion::identity());
  co_await Engine::WaitForRoutine(StartRoutine(DisappearingBlink()));
  gameObject()->SetActive(false);
}

Engine::Routine Case::DisappearingBlink() {
  auto* r = renderer.Get();
  const float end = Engine::Time::time() + fadetime;
  for (int frame = 0; Engine::Time::time() < end; ++frame) {
    // Toggling on odd frames holds each state for two frames: off at frame 1, on at 3, off at 5.
    if (r && frame % 2 == 1) r->SetEnabled(!r->IsEnabled());
    co_await Engine::NextFrame();
  }
  // The blink may stop in either state, so the renderer is forced off; OnEnable turns it on again.
  if (r) r->SetEnabled(false);
}

void Case::VisitFields(Engine::FieldVisitor& v) {
  ThrowWeapon::VisitFields(v);
  v.Field("inHandSprite", inHandSprite);
  v.Field("ontheGroundSprite", ontheGroundSprite);
  v.Field("renderer", renderer);
  v.Field("fadetime", fadetime);
}

}  // namespace Core::Weapons
