/*
 * Declares leaf conditions that share the controller variable of SimpleConditional. Lower-case
 * fields hold the authored values; where a capitalised twin exists, OnAwake fills it and OnUpdate
 * reads it. The twins start with the same defaults as their sources, so keep both in step when
 * changing one. Fields of type TaskStatus let the data choose which status an outcome returns.
 */
#pragma once
// Conditions about the unit's target, its allies and the view: each answers in one update.
// Fields named with a boost are shifted by the unit's aggression once, when the tree wakes.
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "game/ai/GameBound.h"
#include "game/ai/SimpleConditional.h"

namespace Core::AI {

// The values serve as vector component indices, so they have to stay 0, 1 and 2.
enum class Axis { X = 0, Y = 1, Z = 2 };
ENGINE_ENUM_NAMES(Axis, {"X", 0}, {"Y", 1}, {"Z", 2})

class AreAlliesNearby : public SimpleConditional {
 public:
  // Both limits are inclusive and move together by alliesNumberShift.
  int minAlliesNearer = 2;
  int maxAlliesNearer = 6;
  float agressionBoost = 0;
  /// aggression x boost to the nearest integer, halves to even (2.5 gives 2, 3.5 gives 4).
  int alliesNumberShift = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

// Succeeds at random, less often the more allies there are; the chance is held between MinChance
// and MaxChance.
class ChanceByAlies : public SimpleConditional {
 public:
  float chanceReducePerAlly = 0.05f, agressionBoost1 = 0.025f;
  float chanceReducePerNearbyAlly = 0.3f, agressionBoost2 = 0.1f;
  float minChance = 0.05f, agressionBoost3 = 0.035f;
  float maxChance = 0.95f, agressionBoost4 = 0.035f;
  TaskStatus OnSuccess = TaskStatus::Success, OnFail = TaskStatus::Failure;
  float ChanceReducePerAlly = 0.05f, ChanceReducePerNearbyAlly = 0.3f, MinChance = 0.05f, MaxChance = 0.95f;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class EnemyMoving : public SimpleConditional {
 public:
  bool toward = false;
  // A cosine, so useful values lie between -1 and 1: 0 accepts directions within 90 degrees, 0.5
  // within 60.
  float treshold = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class HasAllies : public SimpleConditional {
 public:
  int numberOfAllies = 1;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class IsEnemyImmune : public SimpleConditional {
 public:
  // Succeeds on an enemy that is not immune when set.
  bool Flip = false;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class IsEnemyRunningAnimation : public SimpleConditional {
 public:
  std::vector<std::string> AnimNameContains;
  // Both start as Inactive, so the data has to set them for the condition to report Success or
  // Failure.
  TaskStatus returnOnRunning = TaskStatus::Inactive, returnOnNotRunning = TaskStatus::Inactive;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

// Judges the side along x alone; depth and height play no part.
class IsLookingAtTheTarget : public SimpleConditional {
 public:
  TaskStatus OnUpdate() override;
};

class IsNearBound : public SimpleConditional {
 public:
  // One unit is added to this in the test, so 0 means within one unit of the edge.
  float minDistance = 0;
  GameBound::BoundType boundType = GameBound::BoundType::Left;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class IsNearTheTarget : public SimpleConditional {
 public:
  /// (x, depth) half-widths.
  Engine::Vector2 maxDistance{1, 1};
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class IsNearTheTargetSpecificAxis : public SimpleConditional {
 public:
  Axis axis = Axis::X;
  // Limits on the absolute distance; with maxDist left at 0 the condition fails.
  float minDist = 0, maxDist = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class IsNearTheTargetSpecificAxisPredictive : public SimpleConditional {
 public:
  Axis axis = Axis::X;
  float minDist = 0, agressionBoostMin = 0;
  float maxDist = 0, agressionBoostMax = 0;
  // time scales the enemy's velocity on the axis and timeSelf the unit's own. timePerDistance adds
  // a lead that grows with distance and is skipped at 0.
  float time = 0, timePerDistance = 0, timeSelf = 0.1f;
  bool activateOnUnpredictedAswell = false;
  float MinDist = 0, MaxDist = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class IsNearTheTargetSqr : public SimpleConditional {
 public:
  // In squared units: 9 means three units.
  float minDistanceSqrt = 1, agressionBoost = 0;
  TaskStatus OnTrue = TaskStatus::Success, OnFalse = TaskStatus::Failure;
  float MinDistanceSqrt = 1;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class NumberOfEnemies : public SimpleConditional {
 public:
  // Reaching this count exactly gives onGreaterEqual.
  int tresshold = 1;
  float distance = 5, agressionBoost = 0;
  TaskStatus onGreaterEqual = TaskStatus::Success, onLess = TaskStatus::Failure;
  float Distance = 5;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class TargetAuraActive : public SimpleConditional {
 public:
  // Compared with the enemy animator's AuraCharingTime after tuning.
  float minActiveTime = 0.5f, agressionBoost = 0;
  TaskStatus returnOnActive = TaskStatus::Success, returnOnInactive = TaskStatus::Failure;
  float MinActiveTime = 0.5f;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

}  // namespace Core::AI
