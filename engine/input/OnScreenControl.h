#pragma once
// On-screen controls write into the virtual gamepad by control path ("<Gamepad>/buttonSouth",
// "<Gamepad>/leftStick"). The virtual gamepad exists while at least one of them is enabled.
#include <string>

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

namespace Engine {

class OnScreenControl : public Component {
 public:
  /// The virtual control this one drives; a path of another layout is refused with a warning.
  std::string controlPath;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  void SendValueToControl(float value);
  void SendValueToControl(Vector2 value);
  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::string ControlName() const;
  template <class V>
  void Send(V value);
  bool holding_ = false;
};

/// A button: 1 while a pointer is down on it, 0 otherwise.
class OnScreenButton : public OnScreenControl {
 public:
  ENGINE_CLONEABLE(OnScreenButton)
  void OnPointerDown() { SendValueToControl(1.f); }
  void OnPointerUp() { SendValueToControl(0.f); }
};

/// A stick: the pointer's offset from where it went down, over `movementRange` pixels, clamped
/// to length 1.
class OnScreenStick : public OnScreenControl {
 public:
  ENGINE_CLONEABLE(OnScreenStick)
  float movementRange = 50;
  void VisitFields(FieldVisitor& v) override;
  void OnPointerDown(Vector2 screenPosition);
  void OnDrag(Vector2 screenPosition);
  void OnPointerUp();

 private:
  Vector2 start_;
  bool down_ = false;
};

}  // namespace Engine
