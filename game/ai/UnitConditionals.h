/*
 * Declares condition tasks that share one shape: public tuned fields, a VisitFields that exposes
 * them by name, and an OnUpdate that turns one check into a task status. Some carry a flag saying
 * which finding counts as success, others carry the statuses to return. Where aggression adjusts a
 * value, the tuned field and the derived one are kept apart: OnAwake fills the derived one and
 * OnUpdate reads only that.
 */
#pragma once
// Conditions about the unit itself: its state, hp, motion, hitbox, damage and time in a branch.
#include <cstdint>
#include <string>
#include <vector>

#include "game/ai/SimpleConditional.h"
#include "game/character/MoveType.h"

namespace Core::AI {

class AgressionAbove : public SimpleConditional {
 public:
  float tresshold = 0.5f;
  // returnOnBelow also covers a value equal to the threshold and a unit whose aggression is
  // unknown.
  TaskStatus returnOnAbove = TaskStatus::Success, returnOnBelow = TaskStatus::Failure;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class CanPerformAction : public SimpleConditional {
 public:
  // When false, the meaning of the two statuses below is swapped.
  bool returnSuccesIfCanPerform = true;
  Core::Character::MoveType moveType = Core::Character::MoveType::Null;
  TaskStatus returnOnCan = TaskStatus::Success, returnOnCant = TaskStatus::Failure;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class CanUseWeapon : public SimpleConditional {
 public:
  Core::Character::MoveType type = Core::Character::MoveType::Null;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class Controlled : public SimpleConditional {
 public:
  bool returnSuccesIfControlled = true;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class HpBelow : public SimpleConditional {
 public:
  // In percent from 0 to 100, not a fraction. At the default 0 only a negative hp would succeed.
  float procentage = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class IsAttackStarted : public SimpleConditional {
 public:
  TaskStatus OnUpdate() override;
};

class IsChaseMode : public SimpleConditional {
 public:
  TaskStatus OnUpdate() override;
};

class IsGrappling : public SimpleConditional {
 public:
  bool returnSuccesIfGrappling = true;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class IsHit : public SimpleConditional {
 public:
  TaskStatus OnUpdate() override;
};

class IsMoving : public SimpleConditional {
 public:
  /// Compared with the squared speed.
  float minVelocity = 0.1f;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class IsOnTheGround : public SimpleConditional {
 public:
  // Either setting fails for a unit without a movement component.
  bool returnSuccesIfOnTheGround = true;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class IsTrapped : public SimpleConditional {
 public:
  TaskStatus OnUpdate() override;
};

class IsTryingToMove : public SimpleConditional {
 public:
  TaskStatus OnUpdate() override;
};

/// Success on an ordinary evaluation; a re-evaluation (a conditional abort's check) later than
/// `_MaxTime` after the timer started fails, and so does every update of that frame.
class MaxTime : public SimpleConditional {
 public:
  // Tuned inputs; OnUpdate uses `_MaxTime`, which OnAwake derives from them.
  float maxTime = 1, agressionBoost = 0;
  // Game time at which the timer last started; -1 until it has started once.
  float startedTime = -1;
  float _MaxTime = 1;
  /// (restarts, last seen, expired frame).
  int64_t restarts = 0, lastSeen = 0, expiredFrame = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  void OnBehaviorRestart() override;
  TaskStatus OnUpdate() override;
};

class RandonChance : public SimpleConditional {
 public:
  float successProbability = 0.5f, agressionBoost = 0;
  // Derived from successProbability in OnAwake. The two names differ only in the first letter, and
  // OnUpdate reads this one.
  float SuccessProbability = 0.5f;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class RunningAnimation : public SimpleConditional {
 public:
  std::vector<std::string> AnimNameContains;
  // Exclusive upper limit on the animation's normalised time for a match to count.
  float maxNormalizedTime = 9999;
  // Both start as Inactive, so they have to be set before the task can answer with Success or
  // Failure.
  TaskStatus returnOnRunning = TaskStatus::Inactive, returnOnNotRunning = TaskStatus::Inactive;
  bool useStateName = false;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class TestCondition : public SimpleConditional {
 public:
  // Returned as it stands on each update, whatever state the unit is in.
  TaskStatus taskStatus = TaskStatus::Success;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override { return taskStatus; }
};

class TookDamageRecently : public SimpleConditional {
 public:
  int time = 1;
  // Counted in hits or in damage points, depending on useNumberOfInstances.
  int damageTreshold = 1;
  bool useNumberOfInstances = false;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

}  // namespace Core::AI
