#pragma once
// Scene-wired helpers: input-device change, trigger contact, signals, graphic cross-fade,
// button navigation and a timing utility.
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Color.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/events/ControllerTypeSource.h"
#include "game/core/scenes/SceneEvent.h"

class OnInputDeviceChanged : public Engine::Component {
 public:
  Core::SceneEvent OnKeyboard, OnPad;
  bool checkCurrentOnEnable = true;

  void VisitFields(Engine::FieldVisitor& v) override;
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
  Core::SceneEvent onTriggerEnter;
  bool disableAfterInvoked = true;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnTriggerEnter(Engine::Collider* other) override;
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
  void VisitFields(Engine::FieldVisitor& v) override;
  void EmitSignal();
  ENGINE_CLONEABLE(SignalEmitter)
};

class GraphicSwapper : public Engine::Component, public ISignalReceiver {
 public:
  Engine::Ref<Engine::SpriteRenderer> mainRenderer, secondRenderer;
  float delay = 0;
  float animationDuration = 3;

  void VisitFields(Engine::FieldVisitor& v) override;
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
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("mode", mode);
    v.Field("selectOnUp", selectOnUp);
    v.Field("selectOnDown", selectOnDown);
    v.Field("selectOnLeft", selectOnLeft);
    v.Field("selectOnRight", selectOnRight);
  }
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
  void VisitFields(Engine::FieldVisitor& v) override;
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
