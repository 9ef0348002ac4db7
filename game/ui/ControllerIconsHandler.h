#pragma once
// Decides which kind of controller is in use from the device that last drove a player's
// "HintSwaper" action, keeps that kind for the world, points every label's inline sprites at
// the kind's button-icon set and redraws the texts registered with it.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/events/ControllerTypeSource.h"

namespace Engine {
class InputDevice;
class PlayerInput;
class SpriteAtlas;
class SpriteSet;
class Text;
}  // namespace Engine

namespace UI {

class ControllerIconsHandler : public Engine::Component {
 public:
  ENGINE_CLONEABLE(ControllerIconsHandler)
  using ControllerType = Core::ControllerType;

  // ---- scene values ------------------------------------------------------------------------------
  /// The text renderer's settings asset; the world's canvas system plays that part here.
  std::string tmpSettings;
  std::shared_ptr<Engine::SpriteAtlas> fontAssetXbox, fontAssetPS4, fontAssetPS5, fontAssetSwitch, fontAssetSwitchSingle,
      fontAssetKeyboard, fontAssetSD, fontAssetAndroid;
  std::vector<Engine::Ref<Engine::Text>> _textsToRefresh;
  bool cheatHintActive = false;

  /// The kind in use in the world of `near`; None until first set.
  static ControllerType CurrentControllerType(const Engine::Component* near = nullptr) {
    return Core::ControllerTypeSource::Current(near);
  }
  /// The world's handler, or none.
  static ControllerIconsHandler* Of(const Engine::Component* near);

  static ControllerType DetermineControllerType(const Engine::InputDevice* device);
  void OnInputDeviceChange(const Engine::InputDevice* device);
  void SetLocalizationAsset();
  void ChangeDefaultSpriteAssetForTexts(const std::shared_ptr<Engine::SpriteSet>& spriteAsset);
  void AddTextForRefreshing(Engine::Text* text);
  void RemoveTextForRefreshing(Engine::Text* text);
  void SetupForPC();
  void SubscribeAllActionsFor(Engine::PlayerInput* playerInput);
  void OnActionPerformed(Engine::PlayerInput* playerInput);
  void CheatSetHint(ControllerType controllerType);
  /// The icon set of `type`; none for None.
  std::shared_ptr<Engine::SpriteSet> IconSet(ControllerType type);

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Raise();
  struct Runtime {
    std::vector<std::shared_ptr<Engine::SpriteSet>> sets;
    std::vector<Engine::Ref<Engine::PlayerInput>> subscribed;
    bool joinedListening = false;
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
  } state_;
};

}  // namespace UI
