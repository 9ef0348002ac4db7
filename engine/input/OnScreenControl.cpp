/*
 * Turns pointer events into state events on the world's virtual gamepad. Enabling a control
 * acquires the pad, and disabling it queues a neutral value before giving the pad up. In between,
 * button and stick values go through Send, which resolves the control path and queues the value on
 * the input system.
 */
#include "engine/input/OnScreenControl.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_REGISTER_CLASS(OnScreenButton, "OnScreenButton");
ENGINE_REGISTER_CLASS(OnScreenStick, "OnScreenStick");

void OnScreenControl::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("controlPath", controlPath);
}

void OnScreenStick::VisitFields(FieldVisitor& v) {
  OnScreenControl::VisitFields(v);
  v.Field("movementRange", movementRange);
}

void OnScreenControl::OnEnable() {
  if (!world()) return;
  InputSystem::Of(*world()).AcquireVirtualGamepad();
  holding_ = true;
}

void OnScreenControl::OnDisable() {
  // holding_ pairs this release with an earlier acquire: a control enabled without a world
  // acquired nothing, so it must not release.
  if (!holding_ || !world()) return;
  holding_ = false;
  InputSystem& input = InputSystem::Of(*world());
  // let go of whatever this control was pressing before the pad may go away
  if (VirtualGamepad* pad = input.virtualGamepad()) {
    const std::string name = ControlName();
    if (InputControl* c = pad->GetControl(name)) {
      if (c->type == ControlType::Vector2) input.QueueStateEvent(pad, name, Vector2{});
      else input.QueueStateEvent(pad, name, 0.f);
    }
  }
  input.ReleaseVirtualGamepad();
}

std::string OnScreenControl::ControlName() const {
  auto p = ControlPath::Parse(controlPath);
  // An unparsable path and a layout other than Gamepad both give an empty name, which Send answers
  // with a warning.
  if (!p || !EqualsIgnoreCase(p->layout, "Gamepad")) return {};
  return p->control;
}

template <class V>
void OnScreenControl::Send(V value) {
  if (!world()) return;
  InputSystem& input = InputSystem::Of(*world());
  VirtualGamepad* pad = input.virtualGamepad();
  const std::string name = ControlName();
  if (!pad || name.empty() || !pad->GetControl(name)) {
    Log::Warning("On-screen control '{}': no virtual control at '{}'", GetName(), controlPath);
    return;
  }
  input.QueueStateEvent(pad, name, value);
}

void OnScreenControl::SendValueToControl(float value) { Send(value); }
void OnScreenControl::SendValueToControl(Vector2 value) { Send(value); }

void OnScreenStick::OnPointerDown(Vector2 p) {
  start_ = p;
  down_ = true;
  SendValueToControl(Vector2{});
}

void OnScreenStick::OnDrag(Vector2 p) {
  if (!down_) return;
  // A zero or negative range becomes 1, which avoids dividing by zero. With range 50, a drag of
  // (30, 0) sends (0.6, 0), and one of (100, 0) is clamped to (1, 0).
  const float range = movementRange > 0 ? movementRange : 1.f;
  SendValueToControl(Vector2::ClampMagnitude((p - start_) / range, 1.f));
}

void OnScreenStick::OnPointerUp() {
  down_ = false;
  SendValueToControl(Vector2{});
}

}  // namespace Engine
