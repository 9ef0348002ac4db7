#pragma once
// The menu scene's entry point: opens the title screen (press any button), or, when a stage
// asked for it through StartMenuManager, the character selection with the stage and
// difficulty to load afterwards.
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/core/scenes/SceneField.h"
#include "game/progression/Difficulty.h"

namespace Engine {
class Canvas;
class GameObject;
class InputControl;
}  // namespace Engine

namespace Core {
class SceneLoader;
}

namespace UI {

class FeedbackPlayer;

class UIMenuManager : public Core::Singleton<UIMenuManager> {
 public:
  ENGINE_CLONEABLE(UIMenuManager)
  void VisitFields(Engine::FieldVisitor& v) override;

  Engine::Ref<FeedbackPlayer> pressAnyButtonFeedback;
  /// Not raised by code.
  Core::SceneEvent onAwake;
  Core::SceneEvent onStartScreenHide;
  Core::SceneEvent onMainMenuView;
  Core::SceneEvent onCharacterSelectionView;
  Engine::Ref<Core::SceneLoader> sceneLoader;
  Engine::Ref<Engine::Canvas> blackScreen;
  bool resetControllers = false;
  Engine::Ref<Engine::GameObject> startScreenCanvas;
  /// Cleared when disabled; nothing sets it.
  bool initialized = false;

  void StartWithMenu();
  Engine::Routine StartWithCharacterSelection(Core::SceneField scene, Difficulty difficulty);
  void StartWithCharacterSelection();
  void OnButtonPressed(Engine::InputControl* control);
  void ExitGame();
  /// Debugging aid: logs the selected interface object's name as an error.
  void Test();

  void Awake() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void HideBlackScreen();
  Engine::Routine HideStartScreenNextFrame();
};

}  // namespace UI
