#pragma once
// Anything a character standing on it takes with the pick-up button.
#include "game/core/types/ActionEventHandler.h"

namespace Engine {
class Component;
}
namespace Core::Character {
class Unit;
}

namespace Core {

class IPickupOnButton;
using PickupEvent = Types::ActionEventHandler<IPickupOnButton*>;

class IPickupOnButton {
 public:
  virtual ~IPickupOnButton() = default;
  virtual void Equip(Character::Unit* unit) = 0;
  virtual bool CanPickup() = 0;
  /// Raised when the pick-up is switched off: it leaves every unit's set of stepped-on items.
  virtual PickupEvent& ActionOnDisable() = 0;
  virtual PickupEvent& ActionOnEquip() = 0;
  /// The component that carries it (for weak handles and names).
  virtual Engine::Component* PickupComponent() = 0;
};

}  // namespace Core
