#pragma once
// The character unit as the stats, teams and move controller see it. The unit component
// implements it; every query has a safe answer for units that lack the part asked about.
#include <string>

#include "engine/math/Vector3.h"

namespace Core::Character {

class BaseCharacterStats;
class BaseCharacterPlaystyleSO;
class StateTable;

class IUnit {
 public:
  virtual ~IUnit() = default;
  /// The unit's object name (allies are found by name prefix).
  virtual std::string UnitName() const = 0;
  virtual Engine::Vector3 UnitPosition() const = 0;
  /// The unit's own copy of its stats; none before set-up.
  virtual BaseCharacterStats* Stats() const { return nullptr; }
  virtual BaseCharacterPlaystyleSO* Playstyle() const { return nullptr; }
  virtual bool IsBoss() const { return false; }
  /// The unit this one holds in a grab, if any.
  virtual IUnit* GrappledUnit() const { return nullptr; }
  /// Stuck in the ground (the animator bridge's in-ground flag).
  virtual bool InGround() const { return false; }
  /// Whether its movement stands on the ground; true when it has no movement.
  virtual bool IsGrounded() const { return true; }
  virtual bool HasMovement() const { return false; }
  /// Lets go of whatever it holds.
  virtual void StopGrapple(bool /*withThrow*/) {}
  /// The unit's animator-state routing (its animator bridge's), if it has one.
  virtual StateTable* States() const { return nullptr; }
  /// Switches off the objects its character-object activator turned on.
  virtual void DeactivateCharacterObjects() {}
};

/// Something that names a superior unit (teams, grab handlers).
class IUnitSubordinate {
 public:
  virtual ~IUnitSubordinate() = default;
  virtual IUnit* UnitSuperior() const = 0;
};

}  // namespace Core::Character
