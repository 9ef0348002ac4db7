#pragma once
// The grab handler as the hit states and slide hits see it; the grab handler implements it on
// its component beside the unit.
#include "game/character/IUnit.h"

namespace Core::Character {

class IGrappleView {
 public:
  virtual ~IGrappleView() = default;
  /// Someone holds or is about to hold this unit (its attacker list is not empty).
  virtual bool IsPredictedTobeGrappled() const = 0;
  /// Someone holds this unit now.
  virtual bool IsGrappled() const = 0;
  /// The first holder in the unit's attacker list, or none.
  virtual IUnitSubordinate* FirstAttacker() const = 0;
};

}  // namespace Core::Character
