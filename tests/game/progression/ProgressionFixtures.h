#pragma once
// Real characters in a headless world with the game's progression managers from the authored
// template, over a services object and a save store in a temporary data folder. A second run
// over the same folder reads what the first one saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"
#include "game/progression/AchievementChecks.h"
#include "game/progression/AchievementManager.h"
#include "game/progression/DifficultyManager.h"
#include "game/progression/LocalAchievementsService.h"
#include "game/progression/StatsManager.h"
#include "tests/game/combat/DeathFixtures.h"

namespace ProgressionTesting {

/// A temporary data folder for the runs of one test.
struct DataDir {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("brawler-prog-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
  DataDir() {
    std::filesystem::create_directories(dir);
    Engine::DataFolder::SetOverride(dir.string());
  }
  ~DataDir() {
    Engine::DataFolder::SetOverride("");
    std::filesystem::remove_all(dir);
  }
};

/// One run: a unit world with deaths, the services object on `kind` and the progression managers.
struct ProgressionRun : CharacterTesting::DeathWorld {
  Porting::SaveManager* store = nullptr;
  Engine::GameObject* managers = nullptr;

  explicit ProgressionRun(Porting::PlatformKind kind = Porting::PlatformKind::PC, bool withService = true) {
    Core::BaseSingleton::ResetRunState();
    Porting::GameServices::Init(tw.world(), kind);
    store = Porting::GameServices::SaveManager;
    tw.Create("StageChangeRegistry")->AddComponent<Core::StageChangeRegistry>();
    Engine::GameObject* t = Engine::AssetDatabase::Of(tw.world()).LoadTemplate("progression/Progression.template.json");
    if (t) managers = tw->Instantiate(*t);
    if (!withService)
      if (auto* s = managers ? managers->GetComponent<LocalAchievementsService>() : nullptr) Engine::DestroyImmediate(s);
    tw.Step(1);
  }
  ~ProgressionRun() {
    if (store) store->Flush();
    Porting::GameServices::Shutdown();
  }
  AchievementChecks& checks() { return *managers->GetComponent<AchievementChecks>(); }
  AchievementManager& achievements() { return *managers->GetComponent<AchievementManager>(); }
  DifficultyManager& difficulty() { return *managers->GetComponent<DifficultyManager>(); }
  StatsManager& stats() { return *managers->GetComponent<StatsManager>(); }
  LocalAchievementsService* service() { return managers->GetComponent<LocalAchievementsService>(); }
  /// Past the checks' start-up wait: the stored counters are read.
  void LoadCounters() { tw.StepSeconds(checks().loadDelay + 0.1); }
  std::shared_ptr<Achievement> Ach(const std::string& name) {
    return Engine::AssetDatabase::Of(tw.world()).Load<Achievement>("progression/achievements/" + name + ".json");
  }
  bool Unlocked(const std::string& name) {
    bool status = false;
    achievements().Middleman()->TryGetAchievementUnlockedBase(name, status);
    return status;
  }
  int Stat(const std::string& name) { return store->Get<int32_t>(std::string("STATS_") + name, -1); }
};

}  // namespace ProgressionTesting
