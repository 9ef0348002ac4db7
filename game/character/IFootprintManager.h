#pragma once
// The footprint and splash emitter among a character's children, as the unit's clip events
// drive it. The effects subsystem implements it on its component; without one no prints are left.
namespace Core::Character {

class IFootprintManager {
 public:
  virtual ~IFootprintManager() = default;
  virtual void ResetEmitter() = 0;
  virtual void StartEmitting() = 0;
  virtual void FluidSplashEnabler(bool /*value*/) {}
};

}  // namespace Core::Character
