/*
 * Keeps one end time per stack in waitUntilThisTime and treats a timer as free once its end has
 * passed. OnAwake fixes the effective cooldown and staggers the timers, Decorate and
 * OnConditionalAbort each occupy one free timer, and CanExecute lets the child run while at least
 * one is free. OverrideStatus swaps in statusWhileCooldown when none is.
 */
#include "game/ai/CustomCooldown.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/AggressionTuning.h"
#include "game/ai/BehaviourTreeAIController.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(CustomCooldown, "Core.AI.CustomCooldown");

namespace {
float Now() { return Engine::Time::time(); }
}  // namespace

void CustomCooldown::VisitFields(Engine::FieldVisitor& v) {
  SimpleComposite::VisitFields(v);
  v.Field("cooldown", cooldown);
  v.Field("stacks", stacks);
  v.Field("agressionBoost", agressionBoost);
  v.Field("cooldownScalerPerEnemy", cooldownScalerPerEnemy);
  v.Field("cooldownOnThisResult", cooldownOnThisResult);
  v.Field("statusWhileCooldown", statusWhileCooldown);
}

void CustomCooldown::OnAwake() {
  BehaviourTreeAIController* c = myController.Get();
  const int players = c ? c->InfoGatherer()->TotalEnemies() : 1;
  // The -1 makes aggression shorten the cooldown. A tuned value of 4 with three players and a
  // scaler of 0.75 gives 4 x 0.75 x 0.75 = 2.25 seconds.
  Cooldown = AggressionTuned(c, cooldown, agressionBoost, -1) *
             std::pow(cooldownScalerPerEnemy, static_cast<float>(players - 1));
  // Units do not all start in step: each timer first ends somewhere within one cooldown.
  waitUntilThisTime.assign(static_cast<size_t>(std::max(stacks, 0)), 0.f);
  // The 0.001 held back is wider than the 0.0001 margin in OverrideStatus, so a staggered timer is
  // not mistaken there for one just started.
  for (float& t : waitUntilThisTime) t = Now() + Engine::Random::Range(0.f, std::max(Cooldown - 0.001f, 0.f));
}

// False for an empty list, so with stacks at zero or below the child never runs.
bool CustomCooldown::SomeTimerEnded() const {
  const float now = Now();
  return std::any_of(waitUntilThisTime.begin(), waitUntilThisTime.end(), [&](float t) { return t < now; });
}

// Takes the first free timer only; when all are busy the call changes nothing.
void CustomCooldown::StartFreeTimer() {
  const float now = Now();
  for (float& t : waitUntilThisTime)
    if (t <= now) {
      t = now + Cooldown;
      return;
    }
}

bool CustomCooldown::CanExecute() const {
  return SomeTimerEnded() && (executionStatus == TaskStatus::Inactive || executionStatus == TaskStatus::Running);
}

CustomCooldown::TaskStatus CustomCooldown::Decorate(TaskStatus status) {
  if (std::find(cooldownOnThisResult.begin(), cooldownOnThisResult.end(), status) != cooldownOnThisResult.end())
    StartFreeTimer();
  return status;
}

CustomCooldown::TaskStatus CustomCooldown::OverrideStatus(TaskStatus s) {
  const float now = Now();
  // A timer ending a full cooldown from now was started at this very moment, so the child's own
  // result is still reported instead of the cooldown status.
  const bool justStarted = std::any_of(waitUntilThisTime.begin(), waitUntilThisTime.end(),
                                       [&](float t) { return t + 0.0001f > now + Cooldown; });
  if (justStarted) return s != TaskStatus::Inactive ? s : statusWhileCooldown;
  return SomeTimerEnded() ? s : statusWhileCooldown;
}

void CustomCooldown::OnConditionalAbort() {
  // An interrupted branch costs a use as well.
  StartFreeTimer();
}

}  // namespace Core::AI
