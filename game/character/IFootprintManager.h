#pragma once
// The footprint and splash emitter among a character's children, as the unit's clip events
// drive it. The effects subsystem implements it on its component; without one no prints are left.
namespace Core::Character {

/// Which way a footprint points.
enum class FootPrintDirection { Horizontal = 0, North = 1, South = 2 };

class IFootprintManager {
 public:
  virtual ~IFootprintManager() = default;
  virtual void ResetEmitter() = 0;
  virtual void StartEmitting() = 0;
  virtual void FluidSplashEnabler(bool /*value*/) {}
  /// One print of one foot; `looksLeft` is 1 while the unit faces left, else 0.
  virtual void EmitFootprint(int /*looksLeft*/, bool /*rightFoot*/, FootPrintDirection /*direction*/) {}
  /// One splash (water or dust) of one foot.
  virtual void EmitSplash(int /*looksLeft*/, bool /*rightFoot*/) {}
};

/// The blood-pool checker among a character's children, switched by clip events.
class ICapsuleCollisionChecker {
 public:
  virtual ~ICapsuleCollisionChecker() = default;
};

}  // namespace Core::Character
