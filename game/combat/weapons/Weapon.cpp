/*
 * Implements the life of a weapon from pick-up to drop. Equip puts it in the unit's slot and
 * parents it to an attach point, Use spends its uses, and Unequip detaches it and either lets it
 * fall or, when spent, deactivates it. `user_` ties these together: it is set by Equip, cleared by
 * ResetParent, and decides whether the pick-up collider may be on.
 */
#include "game/combat/weapons/Weapon.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/WeaponHolder.h"
#include "game/combat/weapons/WeaponManager.h"

namespace Core::Weapons {

ENGINE_REGISTER_CLASS(MeleeWeapon, "Core.Weapons.MeleeWeapon");

// Copies the settings and the remaining uses only. The user, default parent, fall routine and
// last-use times keep their initial values, so a copy of a held weapon belongs to nobody.
Weapon::Weapon(const Weapon& o)
    : Core::Pickup(o), offset(o.offset), trigger(o.trigger), moveType(o.moveType), MaxUses(o.MaxUses),
      UseInterval(o.UseInterval), uses(o.uses) {}

Engine::Transform* Weapon::defaultParent() const { return defaultParent_.Get(); }

Character::Unit* Weapon::user() const { return dynamic_cast<Character::Unit*>(user_.Get()); }

// `movement_` is a raw pointer, so it is handed out only while the unit it came from still
// resolves.
Character::CharacterMovement* Weapon::CharacterMovement() const { return movementOwner_.Get() ? movement_ : nullptr; }

WeaponManager* Weapon::UserWeapons() const {
  Character::Unit* u = user();
  return u ? u->Weapons() : nullptr;
}

Engine::Collider* Weapon::OwnCollider() const { return GetComponent<Engine::Collider>(); }

void Weapon::Equip(Character::Unit* unit) {
  if (!unit) return;
  if (WeaponManager* m = unit->Weapons()) m->RegisterWeapon(this, true);
  if (auto* c = OwnCollider()) c->SetEnabled(false);
  user_ = unit;
  Engine::Transform* point = nullptr;
  if (auto* holder = unit->WeaponHolderComponent()) point = holder->GetTransform(int(WeaponType::None));
  // With no attach point for None the unit's general holder is used; if that is missing too, the
  // weapon keeps its current parent but is still equipped.
  if (!point) point = unit->MyWeaponHolder();
  if (point) {
    // Saved and written back so that the weapon keeps its own local scale under the new parent.
    const Engine::Vector3 scale = transform()->localScale();
    transform()->SetParent(point, false);
    transform()->SetLocalPosition({offset.x, offset.y, 0});
    transform()->SetLocalRotation(Engine::Quaternion::identity());
    transform()->SetLocalScale(scale);
  }
  movement_ = unit->MyCharacterMovement();
  movementOwner_ = unit;
  Core::Pickup::Equip(unit);
}

void Weapon::ResetParent() {
  // The slot is cleared only if it still holds this weapon; otherwise another weapon registered
  // for the same move would be thrown out of it.
  if (WeaponManager* m = UserWeapons(); m && m->GetWeapon(moveType) == this) m->RegisterWeapon(this, false);
  const Engine::Vector3 scale = transform()->localScale();
  transform()->SetParent(defaultParent_.Get(), true);
  transform()->SetLocalScale(scale);
  // Cleared last, because UserWeapons above finds the manager through it.
  user_ = nullptr;
}

void Weapon::Unequip() {
  ResetParent();
  // Spent: back to its pool instead of onto the floor; it is still dropped, so it lies ready to
  // be taken when the pool hands it out again.
  const bool spent = uses <= 0;
  if (spent) gameObject()->SetActive(false);
  if (auto* c = OwnCollider()) c->SetEnabled(true);
  Core::Pickup::Unequip();
  if (spent) return;
  // A fall still running is stopped first, or two routines would move the weapon at once.
  if (fall_) StopRoutine(fall_);
  fall_ = StartRoutine(FallOnTheGround());
}

// Free to take when nobody holds it; with a user, only when that user's slot for this move is
// empty.
bool Weapon::CanPickup() {
  Character::Unit* u = user();
  if (!u) return true;
  WeaponManager* m = u->Weapons();
  return !m || !m->HasWeapon(moveType);
}

// The frame check matters when UseInterval is 0: the time test would then pass repeatedly within
// one frame.
bool Weapon::CanUse() {
  return Engine::Time::time() - lastUse >= UseInterval && Engine::Time::frameCount() != lastUseFrame;
}

// A refused use changes nothing. With 10 uses, ten calls succeed and the eleventh returns false,
// even after the interval has passed.
bool Weapon::Use() {
  if (!CanUse()) return false;
  if (uses <= 0) return false;
  --uses;
  lastUse = Engine::Time::time();
  lastUseFrame = Engine::Time::frameCount();
  return true;
}

// Starts upwards at 12 and loses 20 per second: it peaks after about 0.6 seconds, some 3.6 units
// up, and from height 2 lands after about 1.35 seconds. The last step may end slightly below 0,
// and a weapon already at or below 0 does not move.
Engine::Routine Weapon::FallOnTheGround() {
  Engine::Vector3 velocity{Engine::Random::Range(-4.f, 4.f), 12, 0};
  while (transform()->position().y > 0) {
    const float dt = Engine::Time::deltaTime();
    velocity.y -= 20 * dt;
    Engine::Vector3 p = transform()->position();
    p.x += velocity.x * dt;
    p.y += velocity.y * dt;
    transform()->SetPosition(p);
    transform()->Rotate({0, 0, 900 * dt});
    co_await Engine::NextFrame();
  }
}

Engine::Routine Weapon::DelayedEquip(Engine::Ref<Character::Unit> unit) {
  while (unit.Get() && !unit->Weapons()) co_await Engine::NextFrame();
  // Looked up again, since the unit may have been destroyed during the wait.
  if (Character::Unit* u = unit.Get()) Equip(u);
}

// Remembers the parent before any equip can change it, as ResetParent returns the weapon there. A
// weapon that wakes under a unit is equipped on it as soon as the unit's manager exists.
void Weapon::Awake() {
  defaultParent_ = transform()->parent();
  Core::Pickup::Awake();
  if (auto* owner = GetComponentInParent<Character::Unit>(true)) StartRoutine(DelayedEquip(owner));
}

void Weapon::OnEnable() {
  uses = MaxUses;
  EnablePickupTrigger();
  Core::Pickup::OnEnable();
}

void Weapon::EnablePickupTrigger() {
  // A weapon back from its pool lies on the ground: whatever switched its trigger off (a hand,
  // a throw) is over. One enabled inside a holder keeps it off.
  if (user()) return;
  if (auto* c = OwnCollider()) c->SetEnabled(true);
}

void Weapon::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("offset", offset);
  v.Field("trigger", trigger);
  v.Field("MoveType", moveType);
  v.Field("MaxUses", MaxUses);
  v.Field("UseInterval", UseInterval);
}

// ---- MeleeWeapon -----------------------------------------------------------------------------

bool MeleeWeapon::Use() {
  // Reports the call and returns false without spending a use.
  Engine::Log::Error("MeleeWeapon {}: a melee weapon has no use", gameObject()->name());
  return false;
}

std::shared_ptr<Core::AttackConfig> MeleeWeapon::UsedAttackConfig() const { return nullptr; }

void MeleeWeapon::Equip(Character::Unit*) {
  // Kept out of the slots: nothing could use it there.
  Engine::Log::Error("MeleeWeapon {}: a melee weapon cannot be equipped", gameObject()->name());
}

}  // namespace Core::Weapons
