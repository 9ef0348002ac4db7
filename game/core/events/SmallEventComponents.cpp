/*
 * These components react to an outside trigger and pass it on: a controller type change, a
 * collider contact or a signal becomes a scene event, a call on receivers or a sprite fade.
 * SignalEmitter and GraphicSwapper meet through ISignalReceiver, so the emitter needs no knowledge
 * of what its receivers do. OnInputDeviceChanged has to pair its subscription with a removal on
 * disable. Timer::GetTime stands apart as a plain formatting function.
 */
#include "game/core/events/SmallEventComponents.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/ClassRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

ENGINE_REGISTER_CLASS(OnInputDeviceChanged, "OnInputDeviceChanged");
ENGINE_REGISTER_CLASS(Core::Universal::OnTriggerEnterEvent, "Core.Universal.OnTriggerEnterEvent");
ENGINE_REGISTER_CLASS(Core::Universal::SignalEmitter, "Core.Universal.SignalEmitter");
ENGINE_REGISTER_CLASS(Core::Universal::GraphicSwapper, "Core.Universal.GraphicSwapper");
ENGINE_REGISTER_CLASS(ButtonNavigationOverride, "ButtonNavigationOverride");
ENGINE_REGISTER_MESSAGE(Core::Universal::SignalEmitter, EmitSignal);
ENGINE_REGISTER_MESSAGE(Core::Universal::GraphicSwapper, Signal);

void OnInputDeviceChanged::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("OnKeyboard", OnKeyboard);
  v.Field("OnPad", OnPad);
  v.Field("checkCurrentOnEnable", checkCurrentOnEnable);
}

void ButtonNavigationOverride::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("target", target);
  v.Field("navigation", navigation);
}

void OnInputDeviceChanged::OnEnable() {
  auto* source = Core::ControllerTypeSource::Of(this);
  if (!source) return;
  source->onControllerTypeChanged.AddListener(
      Engine::Callback<Core::ControllerType>(this, &OnInputDeviceChanged::React, "React"));
  // The listener hears only later changes, so the present type is replayed once here to bring the
  // scene in line with it.
  if (checkCurrentOnEnable) React(source->current);
}

// Removal passes a callback built from the same object, method and name as the one added in
// OnEnable; keep the two in step.
void OnInputDeviceChanged::OnDisable() {
  if (auto* source = Core::ControllerTypeSource::Of(this))
    source->onControllerTypeChanged.RemoveListener(
        Engine::Callback<Core::ControllerType>(this, &OnInputDeviceChanged::React, "React"));
}

void OnInputDeviceChanged::React(Core::ControllerType type) {
  if (type == Core::ControllerType::None || type == Core::ControllerType::Keyboard)
    OnKeyboard.Invoke();
  else
    OnPad.Invoke();
}

void ButtonNavigationOverride::OnEnable() {
  // An empty target, or one that is not an INavigationTarget, is skipped. The setting is applied
  // again on every enable and is not undone on disable.
  if (auto* t = dynamic_cast<INavigationTarget*>(target.Get())) t->SetNavigation(navigation);
}

std::string Timer::GetTime(double time) {
  auto g2 = [](double v) {
    // Two significant digits switch to exponent form from 100 upwards, so 123 gives "1.2e+02", and
    // the loop below turns that into "1.2E+02".
    std::string s = fmt::format("{:.2g}", v);
    for (auto& ch : s)
      if (ch == 'e') ch = 'E';
    return s;
  };
  // The limit is the float 0.1 widened to double, slightly above 0.1, so a time of exactly 0.1
  // takes the millisecond branch and gives "1E+02ms"; 0.25 gives "0.25s".
  if (time > static_cast<double>(0.1f)) return g2(time) + "s";
  return g2(time * 1000.0) + "ms";
}

namespace Core::Universal {

void OnTriggerEnterEvent::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("layer", layer);
  v.Field("onTriggerEnter", onTriggerEnter);
  v.Field("disableAfterInvoked", disableAfterInvoked);
}

void OnTriggerEnterEvent::OnTriggerEnter(Engine::Collider* other) {
  Engine::GameObject* go = other ? other->gameObject() : nullptr;
  // A contact of the same step may arrive after an earlier one switched the object off.
  if (!go || !IsActiveAndEnabled()) return;
  // Bit n of the mask stands for layer n: an object on layer 3 passes only when the mask contains
  // 8.
  if ((layer & (1u << go->layer())) == 0) return;
  onTriggerEnter.Invoke();
  // Switched off after the event, so the listeners still run on an active object.
  if (disableAfterInvoked) gameObject()->SetActive(false);
}

void SignalEmitter::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("signalReceivers", signalReceivers);
}

void GraphicSwapper::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("mainRenderer", mainRenderer);
  v.Field("secondRenderer", secondRenderer);
  v.Field("delay", delay);
  v.Field("animationDuration", animationDuration);
}

void SignalEmitter::EmitSignal() {
  // Iterates over a copy, because a receiver's Signal may change signalReceivers and invalidate
  // the loop.
  auto receivers = signalReceivers;
  for (auto& r : receivers)
    if (auto* s = dynamic_cast<ISignalReceiver*>(r.Get())) s->Signal();
}

void GraphicSwapper::Signal() { StartRoutine(CrossFade()); }

Engine::Routine GraphicSwapper::CrossFade() {
  if (delay > 0) co_await Engine::WaitForSeconds(delay);
  // Taken after the delay, so waiting does not eat into the fade.
  const double start = Engine::Time::timeAsDouble();
  const double end = start + animationDuration;
  // Both renderers show during the fade, the second starting transparent. References are resolved
  // again at each use because a renderer may be destroyed between frames.
  if (auto* r = mainRenderer.Get()) r->SetEnabled(true);
  if (auto* r = secondRenderer.Get()) {
    r->SetEnabled(true);
    r->color = Engine::Color(1, 1, 1, 0);
  }
  while (Engine::Time::timeAsDouble() <= end) {
    // Avoids dividing by zero when the duration is 0. With a duration of 3, t is 0.5 after 1.5
    // seconds.
    const double span = animationDuration > 0 ? animationDuration : 1.0;
    float t = static_cast<float>(std::clamp((Engine::Time::timeAsDouble() - start) / span, 0.0, 1.0));
    if (auto* r = secondRenderer.Get()) r->color = Engine::Color(1, 1, 1, t);
    co_await Engine::NextFrame();
  }
  // The last frame inside the loop can fall short of t = 1, so full opacity is set explicitly once
  // the main renderer is hidden.
  if (auto* r = mainRenderer.Get()) r->SetEnabled(false);
  if (auto* r = secondRenderer.Get()) r->color = Engine::Color(1, 1, 1, 1);
}

}  // namespace Core::Universal
