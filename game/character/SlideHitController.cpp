/*
 * Keeps the list of sliding units a unit can attack. Detector events add and remove entries, and
 * each addition also starts a routine on the owner that removes the unit once its slide ends.
 * Entries are references that may go dead, so readers test them before use.
 */
#include "game/character/SlideHitController.h"

#include <algorithm>

#include "engine/routines/Routine.h"
#include "engine/routines/Waits.h"
#include "game/character/SlideHitDetector.h"
#include "game/character/Unit.h"

namespace Ombrak {

namespace {
// Ends once `unit` no longer slides (or is gone), then takes it off the owner's list.
Engine::Routine WaitForSlideEnd(Engine::Ref<SlideHitController::Unit> owner, Engine::Ref<SlideHitController::Unit> unit) {
  // Capturing by reference holds across the wait because the parameter lives in the coroutine's
  // frame.
  auto sliding = [&unit] {
    auto* u = unit.Get();
    return u && u->SlideHitController() && u->SlideHitController()->IsInSlide();
  };
  co_await Engine::WaitWhile(sliding);
  // The owner is looked up again because it may have gone during the wait. If the slider is gone,
  // null is passed and only dead entries are dropped.
  if (auto* o = owner.Get(); o && o->SlideHitController()) o->SlideHitController()->OnLeftSlideRange(unit.Get());
}
}  // namespace

SlideHitController::SlideHitController(Unit* owner, SlideHitDetector* d) : unitOwner(owner), detector(d) {
  if (!d) return;
  onIn_ = Engine::Callback<Unit*>(this, &SlideHitController::OnSlideInRange, "OnSlideInRange");
  onOut_ = Engine::Callback<Unit*>(this, &SlideHitController::OnLeftSlideRange, "OnLeftSlideRange");
  d->OnTriggerEnterEvent.Add(onIn_);
  d->OnTriggerExitEvent.Add(onOut_);
}

SlideHitController::~SlideHitController() {
  // The detector may go first; a live one must drop the callbacks, which point at this object.
  if (auto* d = detector.Get()) {
    d->OnTriggerEnterEvent.Remove(onIn_);
    d->OnTriggerExitEvent.Remove(onOut_);
  }
}

void SlideHitController::Prune() {
  std::erase_if(unitsInRange, [](const Engine::Ref<Unit>& r) { return !r.Get(); });
}

void SlideHitController::OnSlideInRange(Unit* unit) {
  Prune();
  Unit* owner = unitOwner.Get();
  if (!unit || !owner) return;
  auto* slide = unit->SlideHitController();
  if (slide && slide->ThrownByUnit() == owner) return;
  // A unit already listed gets neither a second entry nor another waiting routine.
  if (std::any_of(unitsInRange.begin(), unitsInRange.end(), [&](auto& r) { return r.Get() == unit; })) return;
  unitsInRange.emplace_back(unit);
  owner->StartRoutine(WaitForSlideEnd(Engine::Ref<Unit>(owner), Engine::Ref<Unit>(unit)));
}

void SlideHitController::OnLeftSlideRange(Unit* unit) {
  // Removing an unlisted unit does nothing, so the exit event and the waiting routine can come in
  // either order.
  std::erase_if(unitsInRange, [&](const Engine::Ref<Unit>& r) { return !r.Get() || r.Get() == unit; });
}

bool SlideHitController::CanPerformSlideAttack() const {
  return std::any_of(unitsInRange.begin(), unitsInRange.end(), [](auto& r) { return r.Get() != nullptr; });
}

SlideHitController::Unit* SlideHitController::GetFirstHitUnit() const {
  // New entries go to the back, so the first live one is the oldest; dead ones can linger until
  // the next enter or leave.
  for (auto& r : unitsInRange)
    if (auto* u = r.Get()) return u;
  return nullptr;
}

}  // namespace Ombrak
