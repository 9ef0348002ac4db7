/*
 * Shifts and turns a pivot transform, compensating the sprite under it, and can hold the result
 * against the animation. The constructor records the defaults that the resets restore, so it must
 * run while both transforms are at rest. SetOffsetPosition and the turn routine write the cached
 * placement, which LateUpdate applies again while the override is on.
 */
#include "game/character/VisualMover.h"

#include <algorithm>
#include <utility>

#include "engine/routines/Waits.h"
#include "game/character/Unit.h"
#include "game/core/MonoExtensions.h"

namespace Core::Character {

VisualMover::VisualMover(Engine::Transform* g, Engine::Transform* o, Unit* owner) : graphics(g), offset(o), unit_(owner) {
  if (g) defaultGraphicsPosition = g->localPosition();
  if (o) {
    defaultOffsetPosition = o->localPosition();
    defaultOffsetRotation = o->localRotation();
  }
  cachedOffsetLocalPosition = defaultOffsetPosition;
  cachedLocalRotation = defaultOffsetRotation;
}

VisualMover::~VisualMover() = default;

void VisualMover::LateUpdate() {
  if (!OverrideAnimator) return;
  if (Engine::Transform* o = offset.Get()) {
    o->SetLocalPosition(cachedOffsetLocalPosition);
    o->SetLocalRotation(cachedLocalRotation);
  }
}

void VisualMover::SetOffsetPosition(Engine::Vector3 pos, bool overrideCurrent, bool overrideAnimator) {
  // Undoing the move in place first keeps offsets from adding up: 2 followed by 3 ends at 3, not
  // 5.
  if (positionChanged) {
    if (!overrideCurrent) return;
    ResetPosition();
  }
  Engine::Transform* g = graphics.Get();
  Engine::Transform* o = offset.Get();
  // The sprite hangs under the pivot, so opposite local shifts cancel out. This holds while the
  // pivot is neither rotated nor scaled.
  if (g) g->SetLocalPosition(g->localPosition() - pos);
  if (o) {
    o->SetLocalPosition(o->localPosition() + pos);
    cachedOffsetLocalPosition = o->localPosition();
    cachedLocalRotation = o->localRotation();
  }
  OverrideAnimator = overrideAnimator;
  positionChanged = true;
}

void VisualMover::ResetPosition() {
  // Must go off as well, or the next LateUpdate would put the cached offset back.
  OverrideAnimator = false;
  if (Engine::Transform* g = graphics.Get()) g->SetLocalPosition(defaultGraphicsPosition);
  if (Engine::Transform* o = offset.Get()) o->SetLocalPosition(defaultOffsetPosition);
  positionChanged = false;
}

void VisualMover::ResetRotationAndPosition() {
  ResetPosition();
  if (Engine::Transform* o = offset.Get()) o->SetLocalRotation(defaultOffsetRotation);
}

void VisualMover::Rotate(Engine::Vector3 desiredRotation, float duration, int steps, bool overrideCurrent,
                         std::function<void()> onRotationEnd) {
  if (!overrideCurrent && IsRotating()) return;
  // At least one step, since the routine divides the duration by this number.
  MonoExtensions::PlayUniqueCoroutine(unit_, rotation_,
                                      RotateRoutine(desiredRotation, duration, std::max(steps, 1), std::move(onRotationEnd)));
}

Engine::Routine VisualMover::RotateRoutine(Engine::Vector3 desired, float duration, int steps,
                                           std::function<void()> onEnd) {
  Engine::Transform* o = offset.Get();
  const Engine::Quaternion start = o ? o->localRotation() : defaultOffsetRotation;
  const Engine::Quaternion end = Engine::Quaternion::Euler(desired);
  // With 4 steps over 0.4 seconds the stops are at 0, 1/3, 2/3 and 1, each held for 0.1; the end
  // pose shows at 0.3 and the callback follows at 0.4.
  const float stepTime = duration / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    // One stop lands on the end itself; a single stop is the end at once.
    const float t = steps > 1 ? static_cast<float>(i) / static_cast<float>(steps - 1) : 1.f;
    cachedLocalRotation = Engine::Quaternion::Slerp(start, end, t);
    // Fetched again at each stop, as the transform may be gone after a wait.
    if (Engine::Transform* p = offset.Get()) p->SetLocalRotation(cachedLocalRotation);
    co_await Engine::WaitForSeconds(stepTime);
  }
  if (Engine::Transform* p = offset.Get()) p->SetLocalRotation(end);
  if (onEnd) onEnd();
  rotation_ = {};
}

}  // namespace Core::Character
