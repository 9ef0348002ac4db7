#pragma once
// The weapon manager and the pick-up manager as the attack and hit states see them. The weapon
// manager implements its view on a component beside the unit; the pick-up manager provides
// `IPickupService` in its world's service registry while it exists. Without them a unit holds no
// weapon and stands on no pick-up.
#include <functional>
#include <memory>

#include "game/character/MoveType.h"

namespace Engine {
class GameObject;
class Transform;
}

namespace Core {
class AttackConfig;
}

namespace Core::Character {

class IUnit;

class IWeaponManagerView {
 public:
  virtual ~IWeaponManagerView() = default;
  virtual bool HasWeapon(MoveType slot) const = 0;
  /// A weapon is equipped for `slot` and can be used now (its use interval has passed).
  virtual bool CanUseWeapon(MoveType slot) const = 0;
  /// The item in `slot` (if any) is unequipped and the slot emptied.
  virtual void UnequipWeapon(MoveType slot) = 0;
  virtual void UnequipGrabbedWeapon(MoveType slot) = 0;
  virtual MoveType weaponInUse() const = 0;
  virtual void SetWeaponInUse(MoveType slot) = 0;
  /// `onProjectile` hears of every projectile the unit's weapons shoot from now on.
  virtual void AddProjectileEvent(std::function<void(Engine::GameObject* projectile)> onProjectile) = 0;
  /// The clip's set-collider event while a weapon is in use: the weapon acts (a swing, a shot,
  /// a throw). True when it took the event.
  virtual bool UseWeapon() { return false; }
  /// The attack of the weapon in `slot`, or none.
  virtual std::shared_ptr<Core::AttackConfig> UsedAttackConfig(MoveType slot) const = 0;
};

/// The weapon attach points that follow a character's facing.
class IWeaponHolder {
 public:
  virtual ~IWeaponHolder() = default;
  /// The first attach point for weapons of `weaponType`, or none.
  virtual Engine::Transform* GetTransform(int weaponType) const = 0;
};

class IPickupService {
 public:
  virtual ~IPickupService() = default;
  virtual bool IsOnPickup(const IUnit& unit) const = 0;
  /// The pick-up under the unit heals (a stats-modification action with health above 0).
  virtual bool IsFoodUnder(const IUnit& unit) const = 0;
  /// The unit takes the item it stands on.
  virtual void EquipSteppedOnItem(IUnit& unit) = 0;
  virtual void PlayPickUpSound(bool isFood) = 0;
};

}  // namespace Core::Character
