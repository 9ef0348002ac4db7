/*
 * Turns physics trigger callbacks into events about sliding units. Enter and exit share one
 * filter, which tests the layer, then the owning unit, then its slide state.
 */
#include "game/character/SlideHitDetector.h"

#include "engine/core/ClassRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "game/character/SlideHitController.h"
#include "game/character/Unit.h"

namespace Ombrak {

ENGINE_REGISTER_CLASS(SlideHitDetector, "Ombrak.SlideHitDetector");

void SlideHitDetector::Awake() { hitboxMask = Engine::Physics::GetMask({"Enemy"}); }

Core::Character::Unit* SlideHitDetector::SlidingUnitOf(Engine::Collider* other) const {
  if (!other) return nullptr;
  const int layer = other->gameObject()->layer();
  // The range test must come first, since shifting by a negative or too large count is undefined.
  // Layer 3, for example, tests bit value 8.
  if (layer < 0 || layer > 31 || !(hitboxMask & (1 << layer))) return nullptr;
  auto* unit = other->gameObject()->GetComponentInParent<Core::Character::Unit>();
  auto* slide = unit ? unit->SlideHitController() : nullptr;
  return slide && slide->IsInSlide() ? unit : nullptr;
}

void SlideHitDetector::OnTriggerEnter(Engine::Collider* other) {
  if (auto* u = SlidingUnitOf(other)) OnTriggerEnterEvent.Invoke(u);
}

void SlideHitDetector::OnTriggerExit(Engine::Collider* other) {
  // A unit that stopped sliding inside the volume raises no exit event; the controller's waiting
  // routine removes it instead.
  if (auto* u = SlidingUnitOf(other)) OnTriggerExitEvent.Invoke(u);
}

void SlideHitDetector::OnDestroy() {
  OnTriggerEnterEvent.Clear();
  OnTriggerExitEvent.Clear();
}

}  // namespace Ombrak
