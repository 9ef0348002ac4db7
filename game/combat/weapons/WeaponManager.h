#pragma once
// One unit's weapon slots, keyed by the move that uses them: the weapons it holds and the props
// it carries to throw. Only the seven weapon-using moves have slots.
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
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
  /// The slots of the moves given at construction, by move: the bridge asks every frame, so
  /// they sit in the manager rather than in separate nodes.
  class SlotTable {
   public:
    void Add(MoveType m) {
      if (const size_t i = Index(m); i < Size) present_ |= uint16_t(1u << i);
    }
    Slot* Find(MoveType m) { return const_cast<Slot*>(std::as_const(*this).Find(m)); }
    const Slot* Find(MoveType m) const {
      const size_t i = Index(m);
      return i < Size && (present_ >> i & 1u) ? &slots_[i] : nullptr;
    }

   private:
    static constexpr size_t Size = size_t(MoveType::Run) + 1;
    static size_t Index(MoveType m) { return size_t(static_cast<unsigned>(m)); }
    uint16_t present_ = 0;
    std::array<Slot, Size> slots_{};
  };
  SlotTable equipedWeapons;
  SlotTable grabbedItems;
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
  static IWeapon* In(const SlotTable& table, MoveType m);
  static void Put(SlotTable& table, MoveType m, IWeapon* w);
  Character::Unit* unit_;
  std::vector<MoveType> moves_;
  std::vector<std::function<void(Engine::GameObject*)>> projectileAction;
};

}  // namespace Core::Weapons
