/*
 * Keeps two end times on the game clock, one for a repeat window and one for a lock, and Decorate
 * moves both according to the child's result. The lock outlasts the window by one second, and that
 * gap is when CanExecute refuses the child. OverrideStatus reads the same times and reports
 * Running for as long as the window lasts.
 */
#include "game/ai/ActionRepeater.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(ActionRepeater, "Core.AI.ActionRepeater");

namespace {
float Now() { return Engine::Time::time(); }
}  // namespace

void ActionRepeater::VisitFields(Engine::FieldVisitor& v) {
  SimpleComposite::VisitFields(v);
  v.Field("activateOnThisResult", activateOnThisResult);
  v.Field("repeatingTime", repeatingTime);
  v.Field("statusOnNotRepeating", statusOnNotRepeating);
}

bool ActionRepeater::active() const { return waitUntilThisTime > Now(); }
void ActionRepeater::set_active(bool value) {
  waitUntilThisTime = value ? Now() + repeatingTime : -1;
  lockTine = waitUntilThisTime + 1;
}
bool ActionRepeater::locked() const { return lockTine > Now(); }

bool ActionRepeater::Listed(TaskStatus s) const {
  return std::find(activateOnThisResult.begin(), activateOnThisResult.end(), s) != activateOnThisResult.end();
}

// The lock covers the window too, so without the active() test the child could not run again
// inside it.
bool ActionRepeater::CanExecute() const { return active() || !locked(); }

ActionRepeater::TaskStatus ActionRepeater::Decorate(TaskStatus status) {
  // With nothing to repeat the child's results pass through: the tree reports the override of
  // this result, which gives it back unchanged.
  if (activateOnThisResult.empty()) {
    waitUntilThisTime = -1;
    lockTine = 0;
    return status;
  }
  if (Listed(status)) {
    // A listed result during the window or the lock extends neither. With repeatingTime 2 at time
    // 10, the window ends at 12 and the lock at 13.
    if (!active() && !locked()) {
      waitUntilThisTime = Now() + repeatingTime;
      lockTine = Now() + repeatingTime + 1;
    }
  } else {
    waitUntilThisTime = -1;
    lockTine = 0;
  }
  return active() ? status : statusOnNotRepeating;
}

ActionRepeater::TaskStatus ActionRepeater::OverrideStatus(TaskStatus s) {
  if (activateOnThisResult.empty()) return s;
  return active() ? TaskStatus::Running : statusOnNotRepeating;
}

}  // namespace Core::AI
