#pragma once
// The boot scene's splash elements: pictures and the title screen, shown one after another.
#include <functional>

#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"

namespace Engine {
class CanvasGroup;
class Text;
}  // namespace Engine

namespace Core {
class SceneLoader;
}

using SplashEnd = std::function<void()>;

class SplashElement : public Engine::Component {
 public:
  virtual void Activate(SplashEnd onEnd) = 0;
  virtual void Deactivate(SplashEnd onEnd) = 0;
  virtual void Skip(SplashEnd onEnd) = 0;
  virtual bool CanSkip() const = 0;
};

/// A picture: fades in, stays `_showTime` seconds, fades out. `_fadeTime` is alpha per second.
class SplashImage : public SplashElement {
 public:
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;
  float _fadeTime = 0.5f;
  float _showTime = 1.5f;

  void Activate(SplashEnd onEnd) override;
  void Deactivate(SplashEnd onEnd) override;
  void Skip(SplashEnd onEnd) override;
  bool CanSkip() const override { return true; }
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(SplashImage)

 private:
  Engine::Routine ShowRoutine(SplashEnd onEnd);
  Engine::Routine HideRoutine(SplashEnd onEnd);
  Engine::RoutineHandle routine_;
};

/// The title screen: fades in, shows its prompt, and waits for a skip that starts its own loader.
class SplashFirstScreen : public SplashElement {
 public:
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;
  Engine::Ref<Engine::GameObject> _pressAnyButton;
  Engine::Ref<Engine::Component> _splashScreenController;
  Engine::Ref<Core::SceneLoader> _sceneLoader;
  float _fadeTime = 0.5f;
  bool _once = false;

  void Activate(SplashEnd onEnd) override;
  void Deactivate(SplashEnd) override {}
  void Skip(SplashEnd onEnd) override;
  bool CanSkip() const override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(SplashFirstScreen)

 private:
  Engine::Routine FadeIn();
  Engine::RoutineHandle routine_;
};
