#pragma once
// An engine module that takes part in the frame (input, physics, animation, rendering,
// scene loading). Each hook runs at its point of the frame order; see World::Step.
namespace Engine {

class World;

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// Platform events and input, first thing in the frame.
  virtual void EarlyUpdate(World&) {}
  /// After the fixed updates of one fixed step: physics step and contact callbacks.
  virtual void FixedStep(World&) {}
  /// After Update and the routines: state machines, clip events, state behaviours.
  virtual void Animate(World&) {}
  /// After LateUpdate.
  virtual void Render(World&) {}
  /// After deferred destroys: scene activations and other end-of-frame work.
  virtual void PostFrame(World&) {}
  /// Lower runs first within each hook.
  virtual int Order() const { return 0; }
};

}  // namespace Engine
