#pragma once
// The grab handler as the attack modules and arena borders use it: who holds whom, the grab
// candidate, taking hold and letting go. The grab handler component implements it beside its
// unit (or on a grabbable prop, then with no unit); a unit without one grabs nobody.
#include "engine/serialization/EnumNames.h"

namespace Core {

class ICombatUnit;

/// The grab animation chosen by the caller; both sides store it.
enum class GrappleAnimationVariant { Variant1 = 0, Variant2 = 1, Variant3 = 2, Variant4 = 3, Variant5 = 4 };
ENGINE_ENUM_NAMES(GrappleAnimationVariant, {"Variant1", 0}, {"Variant2", 1}, {"Variant3", 2}, {"Variant4", 3},
                  {"Variant5", 4})

class IGrappleHandler {
 public:
  virtual ~IGrappleHandler() = default;
  /// The owning unit; none for a prop's handler.
  virtual ICombatUnit* GrappleUnit() const = 0;
  virtual bool IsItem() const { return GrappleUnit() == nullptr; }
  /// Someone holds this handler now (past the grab's start delay).
  virtual bool IsGrappled() const = 0;
  /// Someone has started to hold it (already during the start delay).
  virtual bool IsPredictedTobeGrappled() const = 0;
  /// This handler holds someone.
  virtual bool IsGrappling() const = 0;
  /// The handler this one holds, or none.
  virtual IGrappleHandler* GrappledEnemy() const = 0;
  /// The grab candidate recorded less than 0.1 s ago, or none.
  virtual IGrappleHandler* EnemyToGrapple() const = 0;
  /// Records `candidate` now (refused while this handler holds or is held).
  virtual void SetEnemyToGrapple(IGrappleHandler* candidate) = 0;
  /// The grab check with this handler as the victim and `enemyGrappleHandler` as the holder. An
  /// attack's grab modules ask the attacker's handler about the victim's, the roles exchanged.
  virtual bool CanBeGrappled(IGrappleHandler* enemyGrappleHandler) = 0;
  /// Takes hold of the candidate (or renews the hold); a `time` of 0 or less is the victim's
  /// default hold time.
  virtual void GrappleEnemy(float time, bool fixPosition, GrappleAnimationVariant variant, bool instant) = 0;
  /// Lets go of the held victim.
  virtual void StopGrapple(bool repositionAtBottom) = 0;
  /// Frees this handler from every holder.
  virtual void BreakFromGrapple() = 0;
  /// Renews the hold on this victim for `time` s from now and counts a hit taken while held.
  virtual void SetBreakFromGrappleTime(float time) = 0;
  /// The grab-hit limit's fall-back test: the hits taken while held have reached `hitsLimit`
  /// (never for a victim that struggles free by input under a holder that allows it).
  virtual bool CanFallBack(int hitsLimit) const = 0;
  /// Hits taken while held since the hold began.
  virtual int ReceivedHits() const { return 0; }
  /// The game time now while held, else of the last release.
  virtual float LastGrappledTime() const = 0;
};

}  // namespace Core
