#include "game/core/scenes/GameBoot.h"

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/ui/CanvasSystem.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SplashScreenController.h"

namespace Core {

void GameBoot::Start(Engine::World& world, bool headless) {
  SplashScreenController::AutoSkipTitle() = headless;
  auto& scenes = Engine::SceneManager::Of(world);
  if (scenes.sceneCountInBuildSettings() == 0) {
    Engine::Log::Error("The build has no scenes: nothing to boot");
    return;
  }
  // The splash, loading and menu screens are canvases.
  Engine::CanvasSystem::Of(world);
  scenes.LoadScene(0, Engine::LoadSceneMode::Single);
  // The managers come with the boot scene so the first scene change finds the loading manager.
  BaseSingleton::AssureManagersLoaded();
}

}  // namespace Core
