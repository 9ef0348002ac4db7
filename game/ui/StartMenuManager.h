#pragma once
// Carries a stage's request across the scene change back to the menu: open straight into the
// character selection, with the stage and difficulty to load afterwards. The menu's manager
// consumes the request when it opens and sets it back.
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneField.h"
#include "game/progression/Difficulty.h"

class StartMenuManager : public Core::Singleton<StartMenuManager> {
 public:
  enum class MenuInitType { FromTitleMenu = 0, FromCharacterSelection = 1 };
  ENGINE_CLONEABLE(StartMenuManager)
  void VisitFields(Engine::FieldVisitor& v) override;

  Core::SceneField sceneField;
  Difficulty difficulty = Difficulty::VeryEasy;

  const Core::SceneField& Scene() const { return sceneField; }
  Difficulty GetDifficulty() const { return difficulty; }
  MenuInitType InitType() const { return initType_; }

  void StartWithCharacterSelection(const Core::SceneField& scene, Difficulty diff);
  void StartWithCharacterSelection();
  void ResetInitType() { initType_ = MenuInitType::FromTitleMenu; }

 protected:
  void OnDisable() override { ResetInitType(); }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  MenuInitType initType_ = MenuInitType::FromTitleMenu;
};
