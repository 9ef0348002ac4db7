#pragma once
// Plays the boot scene's splash elements one after another, skippable, then hands over to the
// arcade intro (first launch) or the main menu.
#include <memory>
#include <vector>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SplashElement.h"

namespace Core {
class SceneLoader;
}
namespace Engine {
class SettingsProvider;
}

class SplashScreenController : public Core::Singleton<SplashScreenController> {
 public:
  std::vector<Engine::Ref<SplashElement>> _splashElements;
  Engine::Ref<Core::SceneLoader> _sceneLoader;
  Engine::Ref<Core::SceneLoader> _arcadeSceneLoader;
  float _timeBetweenSplashes = 0.25f;
  int _currentIndex = 0;
  Engine::SettingsProvider* provider = nullptr;  // none: the game's provider
  bool forceIntro = false;
  bool onEndMultipleCallsPrevention = false;

  /// The player pressed the skip input.
  void OnSkip();
  /// The element being shown, or none.
  SplashElement* CurrentElement() const;

  /// Runs without players (headless) press skip as soon as the title screen takes it.
  static bool& AutoSkipTitle() {
    static bool on = false;
    return on;
  }

  /// Where the skip input comes from: the interface map's skip action of the game's controls.
  static constexpr const char* kControlsPath = "input/PlayerControls.json";
  static constexpr const char* kSkipAction = "UI/SkipIntro";

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(SplashScreenController)

 private:
  Engine::Routine StartSequence();
  Engine::Routine NextAfterGap();
  void NextSequence();
  void EndSequence();
  SplashEnd Next();
  void ListenForSkip();
  void OnSkipPerformed(const Engine::CallbackContext&);
  // The controls copy belongs to this component only: a clone listens on its own.
  struct SkipInput {
    std::unique_ptr<Engine::InputActionAsset> controls;
    Engine::InputAction* action = nullptr;
    SkipInput() = default;
    SkipInput(const SkipInput&) {}
    SkipInput& operator=(const SkipInput&) { return *this; }
  } skip_;
};
