/*
 * Keeps an ordered list of the pick-ups a unit touches and takes the first one that can be taken.
 * Contact reports come in through RegisterItemStatus, which passes them to Register or Unregister.
 * Register also puts a listener on the pick-up's ActionOnDisable, so a pick-up that is switched
 * off takes itself out of the list. An entry pairs a bare interface pointer with a Ref to its
 * component, and the stored pointer is called through only after Live has checked that Ref.
 */
#include "game/combat/weapons/PickupManager.h"

#include <algorithm>
#include <string_view>

#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/IHealingAction.h"

namespace Core {

namespace {
Engine::Callback<IPickupOnButton*> UnregisterOf(PickupManager* m) {
  return Engine::Callback<IPickupOnButton*>(m, &PickupManager::Unregister, "Unregister");
}
bool IsShootingWeaponObject(const Engine::Component* c) {
  const std::string_view n = c->gameObject()->name();
  return n == "ShootingWeapon" || n == "MultiShootWeapon" || n == "ShootingWeapon_1";
}
}  // namespace

PickupManager::PickupManager(const Engine::Component* owner) : owner_(owner) {}

PickupManager::~PickupManager() {
  // The pick-ups outlive this unit: they must not call back into it.
  for (auto& e : set_)
    if (IPickupOnButton* p = Live(e)) p->ActionOnDisable().RemoveListener(UnregisterOf(this));
}

// The interface pointer cannot tell whether its object still exists; the Ref beside it can.
IPickupOnButton* PickupManager::Live(const Entry& e) const { return e.component.Get() ? e.pickup : nullptr; }

void PickupManager::RegisterItemStatus(IPickupOnButton* pickup, bool value) {
  if (!pickup) return;
  const bool inSet = std::any_of(set_.begin(), set_.end(), [&](const Entry& e) { return e.pickup == pickup && Live(e); });
  if (value && !inSet)
    Register(pickup);
  else if (!value && inSet)
    Unregister(pickup);
}

void PickupManager::Register(IPickupOnButton* pickup) {
  if (!pickup || !pickup->PickupComponent()) return;
  // Dead entries go first: a new pick-up may get the address of a destroyed one, and the duplicate
  // test below compares addresses only.
  std::erase_if(set_, [&](const Entry& e) { return !Live(e); });
  if (std::any_of(set_.begin(), set_.end(), [&](const Entry& e) { return e.pickup == pickup; })) return;
  set_.push_back({pickup->PickupComponent(), pickup});
  pickup->ActionOnDisable().AddListener(UnregisterOf(this));
}

void PickupManager::Unregister(IPickupOnButton* pickup) {
  auto it = std::find_if(set_.begin(), set_.end(), [&](const Entry& e) { return e.pickup == pickup; });
  if (it == set_.end()) return;
  // Read before the erase, which invalidates the iterator. A dead pick-up has no event left to
  // detach from.
  const bool live = Live(*it) != nullptr;
  set_.erase(it);
  if (live) pickup->ActionOnDisable().RemoveListener(UnregisterOf(this));
}

bool PickupManager::IsOnPickup() const {
  for (auto& e : set_)
    if (IPickupOnButton* p = Live(e); p && p->CanPickup() && !IsShootingWeaponObject(e.component.Get())) return true;
  return false;
}

IPickupOnButton* PickupManager::GetPickup() const {
  for (auto& e : set_)
    if (IPickupOnButton* p = Live(e); p && p->CanPickup()) return p;
  return nullptr;
}

void PickupManager::EquipSteppedOnItem(Character::Unit* unit) {
  IPickupOnButton* p = GetPickup();
  if (!p) return;
  // Equip raises events whose listeners may destroy the pick-up, so this Ref decides whether p may
  // still be used. If it already left the set during Equip, Unregister finds nothing and returns.
  Engine::Ref<Engine::Component> alive(p->PickupComponent());
  p->Equip(unit);
  if (alive.Get()) Unregister(p);
}

void PickupManager::Clear() {
  while (!set_.empty()) {
    // A copy, because Unregister erases the original from the vector while the pointer is still
    // needed.
    Entry e = set_.back();
    if (IPickupOnButton* p = Live(e))
      Unregister(p);
    else
      set_.pop_back();
  }
}

std::vector<IPickupOnButton*> PickupManager::steppedOnPickups() const {
  std::vector<IPickupOnButton*> out;
  for (auto& e : set_)
    if (IPickupOnButton* p = Live(e)) out.push_back(p);
  return out;
}

bool PickupManager::IsFoodUnder(const Character::IUnit&) const {
  // The pick-up the button would take is food when an action on its object heals.
  IPickupOnButton* p = GetPickup();
  Engine::Component* c = p ? p->PickupComponent() : nullptr;
  const IHealingAction* food = c && c->gameObject() ? c->gameObject()->GetComponent<IHealingAction>() : nullptr;
  // A healing action that reports 0 percent does not make the item food.
  return food && food->FoodHpPercent() > 0;
}

void PickupManager::EquipSteppedOnItem(Character::IUnit& unit) { EquipSteppedOnItem(dynamic_cast<Character::Unit*>(&unit)); }

void PickupManager::PlayPickUpSound(bool isFood) {
  if (auto* sound = Engine::ServiceRegistry::Find<Audio::IPickUpSoundPlayer>(owner_)) sound->PlayPickUpSound(isFood);
}

}  // namespace Core
