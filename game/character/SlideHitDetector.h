#pragma once
// A unit's slide-attack range: a trigger volume on a child of the unit that reports sliding
// units (on the "Enemy" layers) entering and leaving it.
#include "engine/core/Multicast.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

namespace Core::Character {
class Unit;
}

namespace Ombrak {

class SlideHitDetector : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SlideHitDetector)
  /// Name of the child object the character template gives every unit.
  static constexpr const char* ObjectName = "SlideHitDetector";

  Engine::Multicast<Core::Character::Unit*> OnTriggerEnterEvent;
  Engine::Multicast<Core::Character::Unit*> OnTriggerExitEvent;
  /// Layers whose colliders count; the "Enemy" layer, set on wake.
  int hitboxMask = 0;

  SlideHitDetector() = default;
  /// A copy starts without listeners: its own unit's controller subscribes.
  SlideHitDetector(const SlideHitDetector& o) : Engine::Component(o), hitboxMask(o.hitboxMask) {}

  void Awake() override;
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;
  void OnDestroy() override;

  /// The sliding unit on `other` or its parents, when `other` is on a layer of the mask.
  Core::Character::Unit* SlidingUnitOf(Engine::Collider* other) const;
};

}  // namespace Ombrak
