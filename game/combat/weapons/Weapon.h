#pragma once
// A weapon: a pick-up that rides on its user's weapon holder, takes a slot keyed by its move,
// counts down its uses and drops to the ground when taken away.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Vector2.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Ref.h"
#include "game/character/MoveType.h"
#include "game/combat/weapons/IWeapon.h"
#include "game/combat/weapons/Pickup.h"
#include "game/core/types/TriggerProperty.h"

namespace Engine {
class Collider;
class Transform;
}  // namespace Engine

namespace Core::Character {
class CharacterMovement;
class Unit;
}  // namespace Core::Character

namespace Core::Weapons {

class WeaponManager;

class Weapon : public Core::Pickup, public IWeapon {
 public:
  Weapon() = default;
  Weapon(const Weapon& o);

  // editor values
  Engine::Vector2 offset{0, 0};
  Core::TriggerProperty trigger;
  Character::MoveType moveType = Character::MoveType::A;
  int MaxUses = 10;
  float UseInterval = 0.1f;

  // state
  int uses = 10;
  float lastUse = -1e9f;
  /// The frame of the last use: at most one use per frame, whatever the interval.
  uint64_t lastUseFrame = ~uint64_t{0};

  Character::Unit* user() const;
  Character::CharacterMovement* CharacterMovement() const;
  Engine::Transform* defaultParent() const;

  void Equip(Character::Unit* unit) override;
  void Unequip() override;
  bool CanPickup() override;
  Character::MoveType MoveType() const override { return moveType; }
  std::string AnimatorTrigger() const override { return trigger.trigger; }
  bool CanUse() override;
  int Uses() const override { return uses; }
  std::shared_ptr<Core::AttackConfig> UsedAttackConfig() const override = 0;
  bool Use() override;
  Engine::Component* WeaponComponent() override { return this; }

  /// Leaves the user's slot and goes back under the parent it woke under.
  void ResetParent();
  /// Drops from where it is with a random sideways drift, spinning, until it reaches y 0.
  Engine::Routine FallOnTheGround();
  /// Waits until `unit` has its weapon manager, then equips on it.
  Engine::Routine DelayedEquip(Engine::Ref<Character::Unit> unit);

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  /// The user's weapon manager, when the user has the real one.
  WeaponManager* UserWeapons() const;
  Engine::Collider* OwnCollider() const;
  /// Its pick-up trigger on again, unless it is held.
  virtual void EnablePickupTrigger();
  Engine::Ref<Engine::Component> user_;
  Engine::Ref<Engine::Transform> defaultParent_;
  Engine::RoutineHandle fall_;

 private:
  Character::CharacterMovement* movement_ = nullptr;
  Engine::Ref<Engine::Component> movementOwner_;
};

/// A weapon kind whose use and attack are not defined: it never takes a slot.
class MeleeWeapon : public Weapon {
 public:
  ENGINE_CLONEABLE(MeleeWeapon)
  bool Use() override;
  std::shared_ptr<Core::AttackConfig> UsedAttackConfig() const override;
  void Equip(Character::Unit* unit) override;
  bool CanPickup() override { return false; }
};

}  // namespace Core::Weapons
