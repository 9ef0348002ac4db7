#pragma once
// Real devices through SDL: keyboard, mouse, game controllers (hot-plug through SDL's
// controller database, rumble), plain joysticks and touch screens. Events arrive through the
// world's SDL event pump. Arrivals and removals are logged with the device's name.
#include <memory>

#include "engine/input/InputBackend.h"

namespace Engine {

class World;

class SdlInputBackend final : public InputBackend {
 public:
  /// Initialises SDL's joystick and game-controller subsystems (reference-counted) and adds the
  /// backend to `world`'s input system. Returns none when SDL cannot start them.
  static SdlInputBackend* Install(World& world);
  ~SdlInputBackend() override;

  void Update(InputSystem& system) override;

  struct Impl;

 private:
  explicit SdlInputBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
