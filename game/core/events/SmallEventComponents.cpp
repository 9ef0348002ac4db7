#include "game/core/events/SmallEventComponents.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/ClassRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

ENGINE_REGISTER_CLASS(OnInputDeviceChanged, "OnInputDeviceChanged");
ENGINE_REGISTER_CLASS(Core::Universal::OnTriggerEnterEvent, "Core.Universal.OnTriggerEnterEvent");
ENGINE_REGISTER_CLASS(Core::Universal::SignalEmitter, "Core.Universal.SignalEmitter");
ENGINE_REGISTER_CLASS(Core::Universal::GraphicSwapper, "Core.Universal.GraphicSwapper");
ENGINE_REGISTER_CLASS(ButtonNavigationOverride, "ButtonNavigationOverride");

void OnInputDeviceChanged::OnEnable() {
  Core::ControllerTypeSource::OnControllerTypeChanged().AddListener(
      Engine::Callback<Core::ControllerType>(this, &OnInputDeviceChanged::React, "React"));
  if (checkCurrentOnEnable) React(Core::ControllerTypeSource::Current());
}

void OnInputDeviceChanged::OnDisable() {
  Core::ControllerTypeSource::OnControllerTypeChanged().RemoveListener(
      Engine::Callback<Core::ControllerType>(this, &OnInputDeviceChanged::React, "React"));
}

void OnInputDeviceChanged::React(Core::ControllerType type) {
  if (type == Core::ControllerType::None || type == Core::ControllerType::Keyboard)
    OnKeyboard.Invoke();
  else
    OnPad.Invoke();
}

void ButtonNavigationOverride::OnEnable() {
  if (auto* t = dynamic_cast<INavigationTarget*>(target.Get())) t->SetNavigation(navigation);
}

std::string Timer::GetTime(double time) {
  auto g2 = [](double v) {
    std::string s = fmt::format("{:.2g}", v);
    for (auto& ch : s)
      if (ch == 'e') ch = 'E';
    return s;
  };
  if (time > static_cast<double>(0.1f)) return g2(time) + "s";
  return g2(time * 1000.0) + "ms";
}

namespace Core::Universal {

void OnTriggerEnterEvent::OnTriggerEnter(Engine::Collider* other) {
  if (other) HandleContact(other->gameObject());
}

void OnTriggerEnterEvent::HandleContact(Engine::GameObject* other) {
  if (!other || !IsActiveAndEnabled()) return;
  if ((layer & (1u << other->layer())) == 0) return;
  onTriggerEnter.Invoke();
  if (disableAfterInvoked) gameObject()->SetActive(false);
}

void SignalEmitter::EmitSignal() {
  auto receivers = signalReceivers;
  for (auto& r : receivers)
    if (auto* s = dynamic_cast<ISignalReceiver*>(r.Get())) s->Signal();
}

void GraphicSwapper::Signal() { StartRoutine(CrossFade()); }

Engine::Routine GraphicSwapper::CrossFade() {
  if (delay > 0) co_await Engine::WaitForSeconds(delay);
  auto graphic = [](const Engine::Ref<Engine::Component>& r) { return dynamic_cast<IColorGraphic*>(r.Get()); };
  const double start = Engine::Time::timeAsDouble();
  const double end = start + animationDuration;
  if (auto* g = graphic(mainRenderer)) g->SetGraphicEnabled(true);
  if (auto* g = graphic(secondRenderer)) {
    g->SetGraphicEnabled(true);
    g->SetGraphicColor(Engine::Color(1, 1, 1, 0));
  }
  while (Engine::Time::timeAsDouble() <= end) {
    const double span = animationDuration > 0 ? animationDuration : 1.0;
    float t = static_cast<float>(std::clamp((Engine::Time::timeAsDouble() - start) / span, 0.0, 1.0));
    if (auto* g = graphic(secondRenderer)) g->SetGraphicColor(Engine::Color(1, 1, 1, t));
    co_await Engine::NextFrame();
  }
  if (auto* g = graphic(mainRenderer)) g->SetGraphicEnabled(false);
  if (auto* g = graphic(secondRenderer)) g->SetGraphicColor(Engine::Color(1, 1, 1, 1));
}

}  // namespace Core::Universal
