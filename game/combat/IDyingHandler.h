#pragma once
// The dying handler as a unit sees it: the spawner hands each unit one (a component of the
// stage) at its first Init. It takes a dying unit off the stage and credits the kill.
namespace Core {

class IDyingHandler {
 public:
  virtual ~IDyingHandler() = default;
  /// The unit has started dying: contacts no longer reach it.
  virtual bool IsDying() const = 0;
  /// Dying starts; the unit goes after `delay` seconds.
  virtual void StartDying(float delay) = 0;
  /// What follows a death: kill credit, the corpse, the unit's removal.
  virtual void AfterDie() = 0;
  /// The dying state's end: the unit is taken off the stage.
  virtual void Die() = 0;
};

}  // namespace Core
