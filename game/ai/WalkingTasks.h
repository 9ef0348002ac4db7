#pragma once
// Tasks that place the unit relative to its target, its allies or the view. Each computes a
// goal, tests it against the view and the walkable floor with the gatherer's position test, and
// walks the unit there through its controller, as a player would walk.
#include <deque>
#include <memory>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/ai/GameBound.h"
#include "game/ai/SimpleAction.h"
#include "game/character/Controller.h"

namespace Core::AI {

/// Which way a unit circles its target.
enum class Direction { ForceClockWise = 0, ForceCounterClockWise = 1, PreferClockWise = 2, PreferCounterClockWise = 3, Random = 4 };
ENGINE_ENUM_NAMES(Direction, {"ForceClockWise", 0}, {"ForceCounterClockWise", 1}, {"PreferClockWise", 2},
                  {"PreferCounterClockWise", 3}, {"Random", 4})

/// Approaches the target, to `offset` on the unit's own side of it (the far side when that is
/// outside the view), shifted by a little noise drawn at each fresh start.
class GoToTheTarget : public SimpleAction {
 public:
  /// Compared with a plain distance in x and z.
  float minDistanceSqr = 0.25f;
  float offset = 1;
  float noiseStrenght = 0.25f;
  float speedMultipler = 1;
  float agressionBoost = 0;
  float SpeedMultipler = 1;
  float lastRefresh = -1;
  Core::Character::PositionTarget pointer;
  TaskStatus lastStatus = TaskStatus::Inactive;
  float rand = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
  void OnConditionalAbort() override;
};

/// Lines up with the target in depth.
class AlignWithTarget : public SimpleAction {
 public:
  Engine::Vector2 errorMargin{1, 1};
  float speedMultipler = 1;
  float predictionTime = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class AlignWithAlly : public SimpleAction {
 public:
  enum class Mode { GoToAlly = 0, GoAwayFromAlly = 1 };
  ENGINE_ENUM_NAMES_FRIEND(Mode, {"GoToAlly", 0}, {"GoAwayFromAlly", 1})
  Mode mode = Mode::GoToAlly;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// Stands beside the target on the unit's own side, farther out with each ally near it.
class KeepOffset : public SimpleAction {
 public:
  Engine::Vector2 offsetBase{1, 0};
  Engine::Vector2 offsetIncreasePerAlly{0.5f, 0};
  Engine::Vector2 errorMargin{1, 1};
  float predictionTime = 0.4f;
  bool prioritizeX = false;
  bool allowFurtherSide = true;
  float speedMultipler = 1;
  TaskStatus statusOnPosReached = TaskStatus::Failure;
  TaskStatus statusOnFailToReachPos = TaskStatus::Failure;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// Stands between the first ally and the target.
class CoverAllies : public SimpleAction {
 public:
  float offset = 4;
  Engine::Vector2 tolerance{1, 1};
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// Orbits the target: each update the goal moves `moveRadianStep` round it; after a pause it
/// looks `checAccessibleRadianStep` ahead to choose its side.
class CircleAround : public SimpleAction {
 public:
  struct CachedDirection {
    Direction direction = Direction::ForceClockWise;
    float time = 0;
  };
  Direction startPointMode = Direction::ForceClockWise;
  float radius = 5;
  float radiusIncreasePerAlly = 5;
  float tolerance = 1;
  float moveRadianStep = 0.33f;
  float checAccessibleRadianStep = 1.5f;
  float speedMultipler = 1;
  float agressionBoost = 0;
  float SpeedMultipler = 1;
  CachedDirection cashedDir;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

/// Steps out of the target's depth line.
class Dodge : public SimpleAction {
 public:
  float safeDistanceZ = 2;
  float speedMultipler = 1;
  float agressionBoost = 0;
  float SpeedMultipler = 1;
  TaskStatus returnIfSafe = TaskStatus::Success, returnIfUnsafe = TaskStatus::Running,
             returnIfcantDodge = TaskStatus::Running;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class GoToAnotherBound : public SimpleAction {
 public:
  float minDistance = 1;
  GameBound::BoundType boundType = GameBound::BoundType::Left;
  float lastRefresh = 0;
  TaskStatus ReturnIfReached = TaskStatus::Success;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// Walks a unit outside the view back to near its edge (inside it once few enemies are left).
class ReturnToSection : public SimpleAction {
 public:
  TaskStatus status = TaskStatus::Failure;
  float offset = 5;
  float edgeCaseOffset = -2;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;

 private:
  // The walk's callback outlives the task when its tree goes first; it writes only while this lives.
  std::shared_ptr<ReturnToSection*> self_ = std::make_shared<ReturnToSection*>(this);
};

/// Steps away from allies standing close.
class StayAwayFromAllies : public SimpleAction {
 public:
  float step = 2;
  float tresshold = 5;
  float lastRefresh = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;

 private:
  std::shared_ptr<StayAwayFromAllies*> self_ = std::make_shared<StayAwayFromAllies*>(this);
};

/// Walks past the target and back across its front in three legs.
class WonderAround : public SimpleAction {
 public:
  float lastRefresh = -1;
  std::deque<Engine::Vector3> currentPoints;
  float randomizeStrenght = 2;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

}  // namespace Core::AI
