#pragma once
// A headless world with the game's assets and its managers' scene, into which the real stage
// scenes load as the game loads them.
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/testing/TestWorld.h"
#include "game/character/CharacterServices.h"
#include "game/core/Singleton.h"
#include "tests/game/character/CharacterFixtures.h"

namespace StageTesting {

struct StageWorld {
  Engine::Testing::TestWorld tw;
  StageWorld() {
    Engine::Log::Clear();  // tests read the order of what this run logs
    Engine::AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
    Engine::AssetDatabase::Of(tw.world()).SetRoot(BRAWLER_SOURCE_DIR "/assets");
    Core::BaseSingleton::ResetRunState();
    Core::Character::CharacterServices::Reset();
    Core::BaseSingleton::AssureManagersLoaded();
    tw.Step(1);
  }
  ~StageWorld() { Core::Character::CharacterServices::Reset(); }
  Engine::World& world() { return tw.world(); }
  /// Loads the stage scene `name` of the build list beside the managers and makes it active.
  Engine::Scene* LoadStage(const std::string& name = "Stage1") {
    Engine::SceneManager::Of(world()).LoadScene(name, Engine::LoadSceneMode::Additive);
    tw.Step(1);
    Engine::Scene* s = world().GetSceneByName(name);
    if (s) world().SetActiveScene(s);
    return s;
  }
};

}  // namespace StageTesting

namespace StageTesting {

/// A stand-in manager: provides `I` in its world while it is enabled.
using CharacterTesting::Provides;

}  // namespace StageTesting
