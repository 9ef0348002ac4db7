#pragma once
// Anything a unit holds in a weapon slot: weapons and carried props.
#include <memory>
#include <string>

#include "game/character/MoveType.h"

namespace Core {
class AttackConfig;
}
namespace Engine {
class Component;
}

namespace Core::Weapons {

class IWeapon {
 public:
  virtual ~IWeapon() = default;
  /// The slot it takes.
  virtual Character::MoveType MoveType() const = 0;
  virtual std::string AnimatorTrigger() const = 0;
  virtual bool CanUse() = 0;
  virtual void Unequip() = 0;
  virtual bool Use() = 0;
  virtual int Uses() const = 0;
  /// The attack a use performs.
  virtual std::shared_ptr<Core::AttackConfig> UsedAttackConfig() const = 0;
  /// The component that carries it, for the weak handles of the slots.
  virtual Engine::Component* WeaponComponent() = 0;
};

}  // namespace Core::Weapons
