#pragma once
// Scene-wired helpers: input-device change, trigger contact, signals, graphic cross-fade,
// button navigation and a timing utility.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Color.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/events/ControllerTypeSource.h"

class OnInputDeviceChanged : public Engine::Component {
 public:
  Engine::Multicast<> OnKeyboard, OnPad;
  bool checkCurrentOnEnable = true;

  void OnEnable() override;
  void OnDisable() override;
  /// Keyboard (or no type yet) raises OnKeyboard; every other type OnPad.
  void React(Core::ControllerType type);
  ENGINE_CLONEABLE(OnInputDeviceChanged)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

namespace Core::Universal {

class OnTriggerEnterEvent : public Engine::Component {
 public:
  uint32_t layer = 0xFFFFFFFFu;  // layer mask
  Engine::Multicast<> onTriggerEnter;
  bool disableAfterInvoked = true;

  void OnTriggerEnter(Engine::Collider* other) override;
  /// The contact itself, with the other collider's object.
  void HandleContact(Engine::GameObject* other);
  ENGINE_CLONEABLE(OnTriggerEnterEvent)
};

class ISignalReceiver {
 public:
  virtual ~ISignalReceiver() = default;
  virtual void Signal() = 0;
};

class SignalEmitter : public Engine::Component {
 public:
  /// Scene objects that are ISignalReceivers.
  std::vector<Engine::Ref<Engine::Component>> signalReceivers;
  void EmitSignal();
  ENGINE_CLONEABLE(SignalEmitter)
};

/// What the cross-fade drives: a renderer that can be switched and tinted.
class IColorGraphic {
 public:
  virtual ~IColorGraphic() = default;
  virtual void SetGraphicEnabled(bool on) = 0;
  virtual void SetGraphicColor(Engine::Color c) = 0;
};

class GraphicSwapper : public Engine::Component, public ISignalReceiver {
 public:
  Engine::Ref<Engine::Component> mainRenderer, secondRenderer;  // IColorGraphics
  float delay = 0;
  float animationDuration = 3;

  void Signal() override;
  ENGINE_CLONEABLE(GraphicSwapper)

 private:
  Engine::Routine CrossFade();
};

}  // namespace Core::Universal

/// Navigation of a selectable: mode and neighbours.
struct NavigationSetting {
  int mode = 0;
  Engine::Ref<Engine::Component> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};
/// A selectable whose navigation can be set (implemented by the interface's buttons).
class INavigationTarget {
 public:
  virtual ~INavigationTarget() = default;
  virtual void SetNavigation(const NavigationSetting& n) = 0;
};

class ButtonNavigationOverride : public Engine::Component {
 public:
  Engine::Ref<Engine::Component> target;  // an INavigationTarget
  NavigationSetting navigation;
  void OnEnable() override;
  ENGINE_CLONEABLE(ButtonNavigationOverride)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

/// A timing utility kept for its formatting; construction, checkpoints and disposal do nothing.
class Timer {
 public:
  explicit Timer(std::string message = {}) : message_(std::move(message)) {}
  void Checkpoint(const std::string&) {}
  void Dispose() {}
  /// Seconds with two significant digits and "s" above 0.1 s, else milliseconds and "ms".
  static std::string GetTime(double time);

 private:
  std::string message_;
};
