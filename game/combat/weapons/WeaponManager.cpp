/*
 * Tracks which weapon a unit can use or throw for each move, in two tables of the same shape:
 * equipped weapons and grabbed items. The no-argument UseWeapon acts on the slot chosen beforehand
 * through SetUsedWeapon, trying the grabbed item first and the equipped weapon after it. Both
 * tables are read through In and written through Put, which treat a move without a slot as empty
 * and ignore writes to it.
 */
#include "game/combat/weapons/WeaponManager.h"

#include "engine/scene/Component.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/RangedWeapon.h"

namespace Core::Weapons {

WeaponManager::WeaponManager(Character::Unit* unit, const std::vector<MoveType>& moves)
    : pickupManager(unit ? unit->Pickups() : nullptr), unit_(unit), moves_(moves) {
  for (MoveType m : moves_) {
    equipedWeapons.Add(m);
    grabbedItems.Add(m);
  }
}

IWeapon* WeaponManager::In(const SlotTable& table, MoveType m) {
  const Slot* s = table.Find(m);
  return s ? s->Get() : nullptr;
}

// Stores the component beside the interface pointer, because Slot::Get tests the component before
// it hands out the pointer.
void WeaponManager::Put(SlotTable& table, MoveType m, IWeapon* w) {
  if (Slot* s = table.Find(m)) *s = w ? Slot{w->WeaponComponent(), w} : Slot{};
}

// With `value` false the slot is emptied whatever it holds, so a caller must first check that the
// weapon is its own, as Weapon::ResetParent does.
void WeaponManager::RegisterWeapon(IWeapon* weapon, bool value) {
  if (!weapon) return;
  Put(equipedWeapons, weapon->MoveType(), value ? weapon : nullptr);
}

void WeaponManager::RegisterGrabbedItem(IWeapon* weapon, bool value) {
  if (!weapon) return;
  Put(grabbedItems, weapon->MoveType(), value ? weapon : nullptr);
}

bool WeaponManager::HasWeapon(MoveType moveType) const { return In(equipedWeapons, moveType) != nullptr; }
bool WeaponManager::IsGrabbingWeapon(MoveType moveType) const { return In(grabbedItems, moveType) != nullptr; }
IWeapon* WeaponManager::GetWeapon(MoveType moveType) const { return In(equipedWeapons, moveType); }

// Follows the order of the moves given at construction and leaves out empty slots.
std::vector<IWeapon*> WeaponManager::GetListOfWeapons() const {
  std::vector<IWeapon*> out;
  for (MoveType m : moves_)
    if (IWeapon* w = In(equipedWeapons, m)) out.push_back(w);
  return out;
}

bool WeaponManager::CanUseWeapon(MoveType moveType) const {
  IWeapon* w = moveType == MoveType::Null ? nullptr : In(equipedWeapons, moveType);
  return w && w->CanUse();
}

bool WeaponManager::CanThrowWeapon(MoveType moveType) const {
  IWeapon* w = moveType == MoveType::Null ? nullptr : In(grabbedItems, moveType);
  return w && w->CanUse();
}

// On failure the chosen slot stays set; on success it is reset to Null, so the next use needs a
// new choice.
bool WeaponManager::UseWeapon() {
  const MoveType slot = weaponInUseSlot;
  const bool throwable = CanThrowWeapon(slot);
  if (!throwable && !CanUseWeapon(slot)) return false;
  if (throwable) ThrowWeapon(slot);
  // Asked again after the throw, which may have changed what the slot holds; when both can act,
  // both do.
  if (CanUseWeapon(slot)) UseWeapon(slot);
  weaponInUseSlot = MoveType::Null;
  return true;
}

void WeaponManager::ThrowWeapon(MoveType moveType) {
  IWeapon* item = In(grabbedItems, moveType);
  if (!item) return;
  item->Use();
  if (item->Uses() <= 0) Put(grabbedItems, moveType, nullptr);
}

void WeaponManager::UseWeapon(MoveType moveType) {
  IWeapon* w = In(equipedWeapons, moveType);
  if (!w) return;
  // A shot may empty the slot itself (its last use); the weapon stays alive, only switched off.
  if (auto* ranged = dynamic_cast<RangedWeapon*>(w)) {
    Engine::GameObject* projectile = nullptr;
    if (ranged->Shot(projectile)) {
      // The callbacks are moved out before they run, so each serves one successful shot, and one
      // added by a callback waits for the next. A failed shot leaves the list untouched.
      auto actions = std::move(projectileAction);
      projectileAction.clear();
      for (auto& a : actions)
        if (a) a(projectile);
    }
  } else {
    w->Use();
  }
  // The slot is compared first, since the use may have emptied or refilled it; a weapon that has
  // taken its place must not be removed.
  if (In(equipedWeapons, moveType) == w && w->Uses() < 1) Put(equipedWeapons, moveType, nullptr);
}

void WeaponManager::AddProjectileEvent(std::function<void(Engine::GameObject*)> callback) {
  projectileAction.push_back(std::move(callback));
}

void WeaponManager::UnequipWeapon(MoveType moveType) {
  IWeapon* w = In(equipedWeapons, moveType);
  if (!w) return;
  w->Unequip();
  Put(equipedWeapons, moveType, nullptr);
}

// The slot has to be cleared here: Weapon::ResetParent removes a weapon from the equipped table
// only.
void WeaponManager::UnequipGrabbedWeapon(MoveType moveType) {
  IWeapon* w = In(grabbedItems, moveType);
  if (!w) return;
  w->Unequip();
  Put(grabbedItems, moveType, nullptr);
}

std::shared_ptr<Core::AttackConfig> WeaponManager::UsedAttackConfig(MoveType slot) const {
  IWeapon* w = In(equipedWeapons, slot);
  return w ? w->UsedAttackConfig() : nullptr;
}

}  // namespace Core::Weapons
