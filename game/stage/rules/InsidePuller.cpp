/*
 * Slides dying units sideways towards the middle of an area. A unit entering the trigger is
 * remembered and its dying event subscribed to; when that event comes, TargetX picks an x position
 * and Slide moves the unit there over several frames. The slides run as routines on the units
 * themselves, so their handles are kept in a list for OnDisable to stop.
 */
#include "game/stage/rules/InsidePuller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"

namespace Ombrak {

using Core::Character::Unit;

ENGINE_REGISTER_CLASS(InsidePuller, "Ombrak.InsidePuller");

void InsidePuller::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("leftBound", leftBound);
  v.Field("rightBound", rightBound);
  v.Field("speed", speed);
  v.Field("distanceMultiplier", distanceMultiplier);
  v.Field("maxDistanceToTravel", maxDistanceToTravel);
  v.Field("minSpeed", minSpeed);
  v.Field("maxSpeed", maxSpeed);
}

void InsidePuller::OnTriggerEnter(Engine::Collider* other) {
  if (off_ || !other) return;
  Unit* unit = other->gameObject()->GetComponent<Unit>();
  if (!unit) return;
  unitsInRange.emplace_back(unit);
  if (auto* d = dynamic_cast<Core::DyingHandler*>(unit->MyDyingHandler()))
    d->OnUnitStartedDying.Add(Engine::Callback<Unit*>(this, &InsidePuller::OnUnitDeath, "OnUnitDeath"));
}

// The pull is strongest at the bounds and fades to nothing at the middle. With bounds at -10 and
// 10, the middle at 0 and a multiplier of 4, a unit at -5 level with the middle has d = 1 and f =
// 0.5, so its target is -3.
float InsidePuller::TargetX(Engine::Vector3 p) const {
  const Engine::Transform* l = leftBound.Get();
  const Engine::Transform* r = rightBound.Get();
  if (!l || !r) return p.x;
  const Engine::Vector3 middle = transform()->position();
  const float lx = l->position().x, rx = r->position().x, mx = middle.x, x = p.x;
  const float d = (middle - p).normalized().x;
  float f = 1;
  if (x >= lx && x <= mx) {
    const float t = mx == lx ? 0.f : std::clamp((x - lx) / (mx - lx), 0.f, 1.f);
    f = 1 - t;
  } else if (x > mx && x <= rx) {
    f = rx == mx ? 0.f : std::clamp((x - mx) / (rx - mx), 0.f, 1.f);
  }
  float target = std::clamp(x + d * f * distanceMultiplier, std::min(lx, rx), std::max(lx, rx));
  // Applied last, so the travel limit wins over the bounds: a unit at -20 with a limit of 3 gets
  // no further than -17.
  target = std::clamp(target, x - maxDistanceToTravel, x + maxDistanceToTravel);
  return target;
}

void InsidePuller::OnUnitDeath(Unit* unit) {
  if (!unit) return;
  if (Core::Character::CharacterMovement* m = unit->MyCharacterMovement()) m->StopConstantSpeed(false);
  const float target = TargetX(unit->transform()->position());
  Engine::Ref<Unit> ref(unit);
  if (!unit->gameObject()->activeInHierarchy()) return;
  Engine::RoutineHandle h = unit->StartRoutine(Slide(ref, target, speed));
  // Finished slides and those of destroyed units are dropped here, which keeps the list from
  // growing with each death.
  std::erase_if(slides, [](auto& s) { return !s.first.IsRunning() || !s.second.Get(); });
  slides.emplace_back(h, ref);
}

Engine::Routine InsidePuller::Slide(Engine::Ref<Unit> unit, float targetX, float speed) {
  for (;;) {
    Unit* u = unit.Get();
    if (!u) co_return;
    const Engine::Vector3 p = u->transform()->position();
    if (std::fabs(p.x - targetX) < 0.1f) {
      u->transform()->SetPosition({targetX, p.y, p.z});
      co_return;
    }
    const float step = speed * Engine::Time::deltaTime();
    // min and max stop the step at the target, so a long frame cannot overshoot it. y and z are
    // read afresh each frame, which preserves other movement on those axes.
    const float x = p.x < targetX ? std::min(p.x + step, targetX) : std::max(p.x - step, targetX);
    u->transform()->SetPosition({x, p.y, p.z});
    co_await Engine::NextFrame();
  }
}

void InsidePuller::OnDisable() {
  for (auto& ref : unitsInRange)
    if (Unit* u = ref.Get())
      if (auto* d = dynamic_cast<Core::DyingHandler*>(u->MyDyingHandler())) d->OnUnitStartedDying.RemoveTarget(this);
  std::erase_if(slides, [](auto& s) { return !s.first.IsRunning() || !s.second.Get(); });
  // These routines belong to the units and would outlive this component's disabling, so they are
  // stopped before the list is cleared.
  for (auto& [handle, ref] : slides)
    if (Unit* u = ref.Get()) u->StopRoutine(handle);
  unitsInRange.clear();
  slides.clear();
  off_ = true;
}

}  // namespace Ombrak
