#pragma once
// One unit's weapon slots, keyed by the move that uses them: the weapons it holds and the props
// it carries to throw. Only the seven weapon-using moves have slots.
#include <functional>
#include <map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/character/WeaponViews.h"
#include "game/combat/weapons/IWeapon.h"

namespace Core {
class PickupManager;
}
namespace Core::Character {
class Unit;
}

namespace Core::Weapons {

class WeaponManager : public Character::IWeaponManagerView {
 public:
  using MoveType = Character::MoveType;
  WeaponManager(Character::Unit* unit, const std::vector<MoveType>& moves);

  Character::Unit* Unit() const { return unit_; }
  /// The unit's pick-up manager.
  Core::PickupManager* pickupManager = nullptr;
  /// A slot's item, held weakly: a weapon destroyed while held reads as an empty slot.
  struct Slot {
    Engine::Ref<Engine::Component> component;
    IWeapon* weapon = nullptr;
    IWeapon* Get() const { return component.Get() ? weapon : nullptr; }
  };
  std::map<MoveType, Slot> equipedWeapons;
  std::map<MoveType, Slot> grabbedItems;
  MoveType weaponInUseSlot = MoveType::Null;

  void RegisterWeapon(IWeapon* weapon, bool value);
  void RegisterGrabbedItem(IWeapon* weapon, bool value);
  bool HasWeapon(MoveType moveType) const override;
  bool IsGrabbingWeapon(MoveType moveType) const;
  IWeapon* GetWeapon(MoveType moveType) const;
  std::vector<IWeapon*> GetListOfWeapons() const;
  std::vector<MoveType> GetListOfValidMoves() const { return moves_; }
  void SetUsedWeapon(MoveType moveType) { weaponInUseSlot = moveType; }
  bool CanUseWeapon(MoveType moveType) const override;
  bool CanThrowWeapon(MoveType moveType) const;
  /// The animation event: throws or uses the weapon in use; false when neither can act, so the
  /// character's own hitbox opens instead.
  bool UseWeapon() override;
  void UseWeapon(MoveType moveType);
  void ThrowWeapon(MoveType moveType);
  void AddProjectileEvent(std::function<void(Engine::GameObject* projectile)> callback) override;
  void UnequipWeapon(MoveType moveType) override;
  void UnequipGrabbedWeapon(MoveType moveType) override;

  MoveType weaponInUse() const override { return weaponInUseSlot; }
  void SetWeaponInUse(MoveType slot) override { SetUsedWeapon(slot); }
  std::shared_ptr<Core::AttackConfig> UsedAttackConfig(MoveType slot) const override;

 private:
  static IWeapon* In(const std::map<MoveType, Slot>& table, MoveType m);
  static void Put(std::map<MoveType, Slot>& table, MoveType m, IWeapon* w);
  Character::Unit* unit_;
  std::vector<MoveType> moves_;
  std::vector<std::function<void(Engine::GameObject*)>> projectileAction;
};

}  // namespace Core::Weapons
