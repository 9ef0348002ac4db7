#pragma once
// The grab handler as the hit states and slide hits see it: combat's view of it plus whether
// someone holds the unit now and who holds it first. The grab handler implements it on its
// component beside the unit.
#include "game/character/IUnit.h"
#include "game/combat/IGrappleStatus.h"

namespace Core::Character {

class IGrappleView : public Core::IGrappleStatus {
 public:
  /// Someone holds this unit now.
  virtual bool IsGrappled() const = 0;
  /// The first holder in the unit's attacker list, or none.
  virtual IUnitSubordinate* FirstAttacker() const = 0;
  /// A grab candidate is in reach (the handler's EnemyToGrapple).
  virtual bool HasEnemyToGrapple() const { return false; }
  virtual int GrabCount() const { return 0; }
  virtual int ComboGrabVariant() const { return 0; }
  /// The held grab's animation variant ("GrabSelect"); -1 without one.
  virtual int animationVariant() const { return -1; }
  /// The unit this handler holds, or none.
  virtual IUnit* HeldUnit() const { return nullptr; }
  /// Hides or shows the unit this handler holds.
  virtual void SetHeldVisible(bool /*visible*/) {}
  /// Lets go of the held victim.
  virtual void StopGrapple(bool /*repositionAtBottom*/) {}
  /// Frees this unit from everyone holding it.
  virtual void BreakFromGrapple() {}
};

}  // namespace Core::Character
