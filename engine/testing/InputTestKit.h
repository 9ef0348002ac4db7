#pragma once
// Shared input fixtures: the game's action asset, player-input objects on scripted devices,
// and a recorder of action phases ("Jump.performed@3") for tests and benchmarks.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputActionAsset.h"
#include "engine/input/PlayerInput.h"
#include "engine/input/ScriptedInput.h"
#include "engine/testing/TestWorld.h"

namespace Engine::Testing {

/// Loads assets/input/PlayerControls.json under `repoRoot`; none when it cannot be read.
std::shared_ptr<const InputActionAsset> LoadPlayerControls(const std::string& repoRoot);

/// A player-input object on its own game object, paired with `devices` under `scheme`, on `map`.
PlayerInput* SpawnPlayer(TestWorld& tw, std::shared_ptr<const InputActionAsset> asset, const std::string& scheme,
                         std::vector<InputDevice*> devices, const std::string& map);

/// Records every phase of the actions it listens to, with the world frame it happened in.
class PhaseRecorder {
 public:
  explicit PhaseRecorder(TestWorld& tw) : tw_(tw) {}
  ~PhaseRecorder();
  void Listen(InputAction* action);
  /// "Name.started@frame" entries in order.
  std::vector<std::string> entries;
  std::vector<CallbackContext> contexts;

 private:
  TestWorld& tw_;
  std::vector<InputAction*> actions_;
};

}  // namespace Engine::Testing
