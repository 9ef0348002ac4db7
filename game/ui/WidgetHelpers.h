#pragma once
// Small components designers drop onto interface objects: delayed showing, a deactivation at
// start, the version label, a dot animation, the mouse-cursor hooks, a reset of the interface
// input module, editor-bound deactivators and the player colour asset.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/math/Color.h"
#include "engine/routines/Routine.h"
#include "engine/serialization/EnumNames.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/LoadingScreen.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class Button;
class GameObject;
class Material;
class Sprite;
class Text;
}  // namespace Engine

class MenuButton;

class DelayedShow : public Engine::Component {
 public:
  ENGINE_CLONEABLE(DelayedShow)
  void VisitFields(Engine::FieldVisitor& v) override;
  float delay = 0.5f;
  std::vector<Engine::Ref<Engine::GameObject>> objects;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::Routine Show();
  Engine::RoutineHandle routine_;
};

class DisplayProjectVersion : public Engine::Component {
 public:
  ENGINE_CLONEABLE(DisplayProjectVersion)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::Text> _projectVersion;

 protected:
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }
};

namespace Core {

class DeactiveOnStart : public Engine::Component {
 public:
  ENGINE_CLONEABLE(DeactiveOnStart)

 protected:
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }
};

/// A label showing its text followed by none to three dots, one more every `period` seconds.
class DotAnimation : public Engine::Component {
 public:
  ENGINE_CLONEABLE(DotAnimation)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::Text> tmproText;
  float period = 1;
  float timer = 0;
  int cycle = 0;
  std::string text;
  const std::string& Text() const { return text; }
  /// The base text; restarts the timer.
  void Text(const std::string& value);

 protected:
  void OnEnable() override { timer = 0; }
  void Update() override;
};

/// The mouse-cursor show and hide hook (the loading screen finds it as the world's cursor); the
/// game leaves the cursor as the system shows it. It lives in the "Managers" scene.
class CursorController : public Singleton<CursorController>, public IMouseCursor {
 public:
  ENGINE_CLONEABLE(CursorController)
  void VisitFields(Engine::FieldVisitor& v) override;
  float turnOffAfterTime = 5;
  bool cursorCanBeActive = true;
  float LastMouseMove = -100;
  void SetCursor(bool) override {}

 protected:
  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class GlobalCursor : public Engine::Component {
 public:
  enum class Mode { Awake = 0, Disable = 1, Both = 2 };
  ENGINE_ENUM_NAMES_FRIEND(Mode, {"Awake", 0}, {"Disable", 1}, {"Both", 2})
  ENGINE_CLONEABLE(GlobalCursor)
  void VisitFields(Engine::FieldVisitor& v) override;
  Mode mode = Mode::Awake;
  bool onAwakeCursorVisible = true, onDisableCursorVisible = true;

 protected:
  void Awake() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

/// Restarts the interface input module on its object one frame after the start, then goes.
class ReloadInputActions : public Engine::Component {
 public:
  ENGINE_CLONEABLE(ReloadInputActions)

 protected:
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::Routine Reload();
};

class EditorObjectDeactivator : public Engine::Component {
 public:
  ENGINE_CLONEABLE(EditorObjectDeactivator)
  void VisitFields(Engine::FieldVisitor& v) override;
  SceneEvent beforeDeactivate;
  virtual void Deactivate();

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class EditorButtonDeactivator : public EditorObjectDeactivator {
 public:
  ENGINE_CLONEABLE(EditorButtonDeactivator)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<MenuButton> menuButton;
  Engine::Ref<Engine::Button> button;
  void Deactivate() override;
};

/// The colour set of one player slot.
class PlayerColorSO : public Engine::DataAsset {
 public:
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnLoaded() override;
  /// The slot's colour; when no material is authored, the font material of its player texts is
  /// made from it on load.
  Engine::Color color = Engine::Color::white();
  /// Authored by its shader's name.
  std::shared_ptr<Engine::Material> playerTextMaterial;
  std::shared_ptr<Engine::Sprite> gradientTexture;
  std::shared_ptr<Engine::Sprite> indicator;
  const std::shared_ptr<Engine::Material>& PlayerTextMaterial() const { return playerTextMaterial; }
  const std::shared_ptr<Engine::Sprite>& GradientTexture() const { return gradientTexture; }
  const std::shared_ptr<Engine::Sprite>& Indicator() const { return indicator; }
};

}  // namespace Core
