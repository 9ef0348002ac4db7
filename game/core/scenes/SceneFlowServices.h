#pragma once
// The front-end and stage-hub services the scene-change components and the input ask for. The
// pause menu, the in-game interface and the input manager provide them in their world's service
// registry while they exist; without a provider nothing happens (or no input is reported).
#include <memory>

#include "engine/core/Multicast.h"

namespace Engine {
class DataAsset;
}

namespace Core {

/// The stage hub as the pause menu's restart and next-stage changes see it (the game manager).
class IStageRunner {
 public:
  virtual ~IStageRunner() = default;
  /// The level end: (stage, restart, won).
  virtual void OnLevelCompleted(std::shared_ptr<Engine::DataAsset> stage, bool restart, bool won) = 0;
  /// The current stage's asset and its next stage's asset.
  virtual std::shared_ptr<Engine::DataAsset> CurrentStage() const = 0;
  virtual std::shared_ptr<Engine::DataAsset> NextStage() const = 0;
};

class IPauseMenu {
 public:
  virtual ~IPauseMenu() = default;
  /// The pause menu is open.
  virtual bool IsActive() const = 0;
  /// The pause menu's return to the main menu.
  virtual void ReturnToMainMenu() = 0;
  /// Raised when the game resumes from the pause menu; none when the menu has no such event.
  virtual Engine::Multicast<>* ResumeEvent() { return nullptr; }
};

class IBossHealthBars {
 public:
  virtual ~IBossHealthBars() = default;
  /// Hides every boss health bar.
  virtual void DisableAllBossSliders() = 0;
};

class IInputActivity {
 public:
  virtual ~IInputActivity() = default;
  /// Unscaled time of the last player input and of the last mouse movement; negative: never.
  virtual float LastInputTime() const = 0;
  virtual float LastMouseMove() const = 0;
};

}  // namespace Core
