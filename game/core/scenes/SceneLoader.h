/*
 * Holds the data of one scene change: which scenes to load, what to unload, how long to wait and
 * whether to show the loading screen. The fields are filled from scene data or by code, and
 * LoadScenes then hands the whole component on.
 */
#pragma once
// Names the scenes a change loads and how; the first becomes the active scene.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/routines/Routine.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/core/scenes/SceneField.h"
#include "game/core/scenes/UnloadOptons.h"

namespace Core {

class SceneLoader : public Engine::Component {
 public:
  std::vector<SceneField> scenesToInstantlyLoad;
  bool loadAtAwake = false;
  UnloadOptons unloadOptions = UnloadOptons::SceneOfThisGO;
  bool waitAtLeastFrame = false;
  // Milliseconds, unlike the seconds the splash components wait in: 1500 here means 1.5 s.
  int waitTime_ms = 0;
  bool disableLoadingScreen = false;
  SceneEvent onLoad;

  const std::vector<SceneField>& ScenesToInstantlyLoad() const { return scenesToInstantlyLoad; }
  UnloadOptons UnloadOptions() const { return unloadOptions; }
  bool WaitAtLeastFrame() const { return waitAtLeastFrame; }
  int WaitTime() const { return waitTime_ms; }
  // Replaces the whole list, so scenes set in the data are dropped.
  void SetScenesToLoad(std::vector<SceneField> scenes) { scenesToInstantlyLoad = std::move(scenes); }
  std::vector<std::string> SceneNames() const;

  virtual void LoadScenes();

  void Awake() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(SceneLoader)

 private:
  Engine::Routine LoadWhenLocalised();
};

}  // namespace Core
