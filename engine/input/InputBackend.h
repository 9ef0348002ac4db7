#pragma once
// A source of devices and their state (SDL, scripted tests). Owned by the input system and
// updated first in each input update.
namespace Engine {

class InputSystem;

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  /// Adds, removes and writes devices for this frame (through the input system's queue).
  virtual void Update(InputSystem&) {}
};

}  // namespace Engine
