#pragma once
// Shows and hides the loading canvas with a fade of its overlay. In a stage it stays up until
// the stage's streamed assets are ready (the stage-loaded list).
#include <functional>
#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"

namespace Engine {
class CanvasGroup;
class Image;
}  // namespace Engine

namespace Core {

/// The front end's mouse cursor, as the loading screen hides it; provided by the cursor's
/// manager in its world while it exists.
class IMouseCursor {
 public:
  virtual ~IMouseCursor() = default;
  virtual void SetCursor(bool visible) = 0;
};

/// The intro's black screen (seconds to black, held, back); provided by the intro controller.
class IBlackScreen {
 public:
  virtual ~IBlackScreen() = default;
  virtual void SetBlackScreen(float toBlack, float hold, float back) = 0;
};

class LoadingScreen : public Engine::Component {
 public:
  Engine::Ref<Engine::CanvasGroup> loadingScreenCanvas;
  float fadingTime = 0.5f;
  Engine::Ref<Engine::Image> fadingScreen;
  Engine::Ref<Engine::Image> background;
  std::vector<std::shared_ptr<Engine::Sprite>> backgroundSprites;
  Engine::RoutineHandle fadeCoroutine;

  void ShowScreen();
  void HideScreen();
  void ChangeBackground(const std::vector<std::shared_ptr<Engine::Sprite>>& sprites);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(LoadingScreen)

 private:
  void HideAfterStageLoaded();
  void FadeOff();
  void Fade(float from, float to, std::function<void()> onComplete);
  Engine::Routine FadeRoutine(float from, float to, std::function<void()> onComplete);
  void ActivateCanvas(bool shouldEnable, float alpha);
  Engine::Routine MarkVisibleLater(bool visible);
  void SetOverlayAlpha(float a);
};

}  // namespace Core
