/*
 * Remembers the last status seen and, when a Running one is followed by another call, opens a time
 * window in which finished results are replaced by statusAfterRunning. Both decorator hooks go
 * through Apply and share that memory.
 */
#include "game/ai/OverrideStatusAfterRunning.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(OverrideStatusAfterRunning, "Core.AI.OverrideStatusAfterRunning");

namespace {
float Now() { return Engine::Time::time(); }
}  // namespace

void OverrideStatusAfterRunning::VisitFields(Engine::FieldVisitor& v) {
  SimpleComposite::VisitFields(v);
  v.Field("statusAfterRunning", statusAfterRunning);
  v.Field("prolongOverride", prolongOverride);
}

bool OverrideStatusAfterRunning::wasRunning() const { return overrideUntil > Now(); }
void OverrideStatusAfterRunning::set_wasRunning(bool value) {
  // The value -1 lies before any game time, which closes the window.
  overrideUntil = value ? Now() + prolongOverride + 0.0001f : -1;
}

bool OverrideStatusAfterRunning::CanExecute() const {
  return executionStatus == TaskStatus::Running || executionStatus == TaskStatus::Inactive;
}

OverrideStatusAfterRunning::TaskStatus OverrideStatusAfterRunning::Apply(TaskStatus s) {
  // Must read lastStatus before it is replaced. With prolongOverride 0.5, Running followed by
  // Failure at time 5 returns statusAfterRunning, and so do results until about 5.5.
  if (lastStatus == TaskStatus::Running) set_wasRunning(true);
  lastStatus = s;
  if (s == TaskStatus::Running) return TaskStatus::Running;
  return wasRunning() ? statusAfterRunning : s;
}

OverrideStatusAfterRunning::TaskStatus OverrideStatusAfterRunning::Decorate(TaskStatus s) { return Apply(s); }
OverrideStatusAfterRunning::TaskStatus OverrideStatusAfterRunning::OverrideStatus(TaskStatus s) { return Apply(s); }

}  // namespace Core::AI
