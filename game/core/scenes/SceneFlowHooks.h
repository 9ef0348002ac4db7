#pragma once
// Calls from the scene-change components into the front end and the stage hub, which are built
// elsewhere and set these when they start. Unset hooks do nothing (or report no input).
#include <functional>

namespace Core {

struct SceneFlowHooks {
  /// The pause menu's return to the main menu.
  static std::function<void()>& ReturnToMainMenu();
  /// Hides every boss health bar.
  static std::function<void()>& DisableAllBossSliders();
  /// Unscaled time of the last player input and of the last mouse movement; negative: never.
  static std::function<float()>& LastInputTime();
  static std::function<float()>& LastMouseMove();
};

}  // namespace Core
