#pragma once
// The pluggable behaviour of one character: made per unit from the class its data names,
// its Init registers the unit's logic states.
#include "engine/core/Reflected.h"

namespace Core::Character {

class IUnit;

class CharacterBehaviour : public Engine::Reflected {
 public:
  IUnit* UnitContext = nullptr;
  /// Runs once per unit, at its first initialisation; derived behaviours call the base first.
  virtual void Init(IUnit* unit) { UnitContext = unit; }
  /// Vava's behaviour: the animator bridge reads its up-down combo every frame.
  virtual bool ReadsUpDownCombo() const { return false; }
};

}  // namespace Core::Character
