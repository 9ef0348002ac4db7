/*
 * Blinks the sprites of an object at a rate that moves from one frequency to another, then runs a
 * callback. Each blinking object has one entry in currentBlinking, added by StartBlinking and
 * removed on stopping. The routine ends itself through StopBlinking, so a natural end and an early
 * stop take the same path. StopBlinkingAll clears every entry at once.
 */
#include "game/fx/BlinkingController.h"

#include <algorithm>

#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace Core {

BlinkingController::BlinkingController(Engine::Component* host) : host_(host) {}

void BlinkingController::StartBlinking(IBlinkable* blinkable, std::function<void()> onBlinkinkEnd,
                                       float startFrequency, float endFrequency, float timeToStart) {
  // A second start for an object that is already blinking is ignored, and its callback is dropped.
  if (!blinkable || currentBlinking.count(blinkable)) return;
  Engine::Component* host = host_.Get();
  if (!host) return;
  // The entry must exist before the routine starts, since the routine may look it up in its first
  // step.
  Entry& e = currentBlinking[blinkable];
  e.onEnd = std::move(onBlinkinkEnd);
  if (Engine::Component* owner = blinkable->BlinkableOwner()) {
    e.owner = owner;
    e.hasOwner = true;
  }
  // Visuals and duration are read once, at the start.
  std::vector<Engine::Ref<Engine::SpriteRenderer>> visuals;
  for (Engine::SpriteRenderer* r : blinkable->GetVisuals()) visuals.emplace_back(r);
  const float duration = blinkable->GetDuration();
  // The routine's first step may end the blink at once; the entry is looked up again after it.
  Engine::RoutineHandle h =
      host->StartRoutine(BlinkingCO(blinkable, std::move(visuals), duration, startFrequency, endFrequency, timeToStart));
  if (auto it = currentBlinking.find(blinkable); it != currentBlinking.end()) it->second.routine = h;
}

Engine::Routine BlinkingController::BlinkingCO(IBlinkable* blinkable,
                                               std::vector<Engine::Ref<Engine::SpriteRenderer>> visuals,
                                               float duration, float startFrequency, float endFrequency,
                                               float timeToStart) {
  co_await Engine::WaitForSeconds(timeToStart);
  const float start = Engine::Time::time();
  float elapsed = 0;
  float frequency = startFrequency;
  while (true) {
    // One cycle lasts 2 / frequency, and elapsed still holds the time at which the last cycle
    // began, so the sum estimates the present. With a steady frequency of 2 and a duration of 2.5,
    // cycles begin at about 0, 1 and 2 s, and the blink ends near 3 s. A duration too short for
    // the first cycle ends it at once.
    if (frequency <= 0 || elapsed + 2 / frequency >= duration) {
      // This routine is ending: the stop must not stop it from inside.
      if (auto it = currentBlinking.find(blinkable); it != currentBlinking.end()) it->second.routine = {};
      StopBlinking(blinkable);
      co_return;
    }
    elapsed = Engine::Time::time() - start;
    // The duration is above zero here, as the check above ends the blink otherwise.
    frequency = startFrequency + (endFrequency - startFrequency) * std::clamp(elapsed / duration, 0.f, 1.f);
    co_await Engine::WaitForSeconds(1 / frequency);
    SetVisualsActive(visuals, true);
    co_await Engine::WaitForSeconds(1 / frequency);
    SetVisualsActive(visuals, false);
  }
}

void BlinkingController::StopBlinking(IBlinkable* blinkable) {
  auto it = currentBlinking.find(blinkable);
  if (it == currentBlinking.end()) return;
  Entry e = std::move(it->second);
  // Erased before the callback runs, so the callback may start a new blink on the same object, and
  // a repeated stop does nothing.
  currentBlinking.erase(it);
  // A blinkable whose owner or sprites are gone is not asked again, nor shown; its end still
  // runs, so whatever waits on it (a dead unit's decommission) is not left hanging.
  std::vector<Engine::SpriteRenderer*> visuals;
  // The owner is tested first, and the short circuit keeps a blinkable with a dead owner from
  // being called.
  const bool gone = OwnerGone(e) || (visuals = blinkable->GetVisuals()).empty() || !visuals[0];
  if (e.onEnd) e.onEnd();
  if (Engine::Component* host = host_.Get(); host && e.routine.IsRunning()) host->StopRoutine(e.routine);
  if (!gone) SetVisualsActive(&visuals, true);
}

void BlinkingController::StopBlinkingAll() {
  auto all = std::move(currentBlinking);
  // A moved-from map has no guaranteed content, so it is cleared explicitly. Callbacks can then
  // add new blinks without disturbing the loop over the old ones.
  currentBlinking.clear();
  for (auto& [blinkable, e] : all) {
    if (Engine::Component* host = host_.Get(); host && e.routine.IsRunning()) host->StopRoutine(e.routine);
    if (e.onEnd) e.onEnd();
  }
}

void BlinkingController::SetVisualsActive(const std::vector<Engine::SpriteRenderer*>* renderers, bool enabled) {
  if (!renderers) return;
  for (Engine::SpriteRenderer* r : *renderers)
    if (r) r->SetEnabled(enabled);
}

// Used between waits: each reference is resolved again, so sprites destroyed during the blink are
// skipped.
void BlinkingController::SetVisualsActive(const std::vector<Engine::Ref<Engine::SpriteRenderer>>& renderers,
                                          bool enabled) {
  for (const auto& r : renderers)
    if (Engine::SpriteRenderer* s = r.Get()) s->SetEnabled(enabled);
}

}  // namespace Core
