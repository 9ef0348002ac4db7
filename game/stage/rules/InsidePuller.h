#pragma once
// An area between two bound markers whose dying units come to rest inside it: when a unit that
// entered the area starts dying, its knock-back stops and it slides a short way toward the
// middle of the area (this object's position).
#include <utility>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Transform;
}
namespace Core::Character {
class Unit;
}

namespace Ombrak {

class InsidePuller : public Engine::Component {
 public:
  ENGINE_CLONEABLE(InsidePuller)
  InsidePuller() = default;
  InsidePuller(const InsidePuller& o)
      : Engine::Component(o),
        leftBound(o.leftBound),
        rightBound(o.rightBound),
        speed(o.speed),
        distanceMultiplier(o.distanceMultiplier),
        maxDistanceToTravel(o.maxDistanceToTravel),
        minSpeed(o.minSpeed),
        maxSpeed(o.maxSpeed) {}

  // ---- scene values --------------------------------------------------------------------------
  Engine::Ref<Engine::Transform> leftBound;
  Engine::Ref<Engine::Transform> rightBound;
  /// Slide speed, units per second.
  float speed = 2;
  float distanceMultiplier = 2;
  float maxDistanceToTravel = 1;
  float minSpeed = 0.1f;
  float maxSpeed = 2;

  // ---- state ---------------------------------------------------------------------------------
  std::vector<Engine::Ref<Core::Character::Unit>> unitsInRange;
  std::vector<std::pair<Engine::RoutineHandle, Engine::Ref<Core::Character::Unit>>> slides;

  /// The hook on a unit's start of dying: pulls it toward the middle.
  void OnUnitDeath(Core::Character::Unit* unit);
  /// Where a unit dying at `x` comes to rest.
  float TargetX(Engine::Vector3 position) const;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  static Engine::Routine Slide(Engine::Ref<Core::Character::Unit> unit, float targetX, float speed);
  bool off_ = false;
};

}  // namespace Ombrak
