#pragma once
// Small components that change scenes on request: back to the menu, to the lose screen after a
// game over, to the intro when the menu is left idle, and a scene that unloads itself once empty.
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Singleton.h"

namespace Core {
class SceneLoader;
}

class BackToMenu : public Core::Singleton<BackToMenu> {
 public:
  Engine::Ref<Core::SceneLoader> sceneLoader;
  void Back(float delay);
  void GoToMenu();
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(BackToMenu)

 private:
  Engine::Routine BackLater(float delay);
};

class EndScreenLoader : public Core::Singleton<EndScreenLoader> {
 public:
  Engine::Ref<Core::SceneLoader> LoseEndScreen;
  Engine::Ref<Engine::GameObject> Container;
  /// The boss health bars; hiding them goes through the boss health bars service.
  Engine::Ref<Engine::Component> bossUI;
  bool IsGamingOver = false;
  void GoToLose(float delay);
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(EndScreenLoader)

 private:
  void GoToLoseNow();
  Engine::Routine LoseLater(float delay);
};

/// In the menu: plays the intro after `idleTimeToPlayIntro` seconds without input while one of
/// `requiredActiveObj` is shown.
class IntroIdleLoader : public Engine::Component {
 public:
  Engine::Ref<Core::SceneLoader> introSceneLoader;
  float idleTimeToPlayIntro = 12.5f;
  std::vector<Engine::Ref<Engine::GameObject>> requiredActiveObj;
  float _timer = 0;

  void Start() override;
  void Update() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(IntroIdleLoader)

 private:
  bool started_ = false;
};

/// Shows `container` only in the first stage (and the test stage).
class ActivatorContainer : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> container;
  void ActiveContainer();
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(ActivatorContainer)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

namespace Core {

/// Unloads its own scene once it holds nothing but this component's object.
class UnloadSceneWhenEmpty : public Engine::Component {
 public:
  void Start() override;
  bool TryUnload();
  ENGINE_CLONEABLE(UnloadSceneWhenEmpty)

 private:
  Engine::Routine Retry();
};

}  // namespace Core
