#include "game/core/GameStartup.h"

#include "engine/scene/World.h"
#include "game/core/porting/GameServices.h"
#include "game/core/settings/SettingsComponents.h"

namespace Core {

void GameStartup::Run(Engine::World& world, const std::string& platformName) {
  Porting::GameServices::Init(world, platformName);
  // The settings must read the store before any scene asks for one; they live for the run.
  Engine::GameObject* settings = world.CreateGameObject("Settings");
  world.DontDestroyOnLoad(settings);
  settings->AddComponent<SettingsSaveOverride>();
  settings->AddComponent<VsyncInit>();
  settings->AddComponent<LanguageInit>();
}

}  // namespace Core
