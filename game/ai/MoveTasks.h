#pragma once
// Tasks that press moves through the unit's controller, reset its state or immunity, cancel its
// walk and tune a ranged weapon's projectile speed.
#include "engine/behaviour/TaskStatus.h"
#include "engine/core/StringHash.h"
#include "engine/scene/Ref.h"
#include "game/ai/SimpleAction.h"
#include "game/character/MoveType.h"

namespace Core::Weapons {
class RangedWeapon;
}

namespace Engine {
class Component;
}

namespace Core::AI {

/// Presses `moveType` (after `delay` seconds of game time) and succeeds at once; the press
/// runs on the controller and still happens when the branch has ended meanwhile.
class MakeMove : public SimpleAction {
 public:
  Core::Character::MoveType moveType = Core::Character::MoveType::Null;
  bool value = true;
  float delay = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// Presses `moveType` only when the unit's current state lets that move leave it.
class MakeMoveWithCheck : public SimpleAction {
 public:
  Core::Character::MoveType moveType = Core::Character::MoveType::Null;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// Puts the unit back to idle (letting go of grabs) unless it is airborne, in a super, frozen
/// or, with `onlyIfNotControlled`, being hit, held or stuck in the ground.
class ForceResetAction : public SimpleAction {
 public:
  bool onlyIfNotControlled = true;
  TaskStatus onSuccess = TaskStatus::Success, onFailed = TaskStatus::Failure;
  int idleState = Engine::StringToHash("Idle");
  int moveState = Engine::StringToHash("Move");
  int freezeHit = Engine::StringToHash("Freeze Hit");
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class GetImmune : public SimpleAction {
 public:
  float time = 0;
  float agressionBoost = 0;
  bool breakGrapple = false;
  /// `time` + aggression x `agressionBoost`, at wake-up.
  float Time = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class ResetImmune : public SimpleAction {
 public:
  TaskStatus OnUpdate() override;
};

class ResetGoTo : public SimpleAction {
 public:
  TaskStatus OnUpdate() override;
};

/// The weapon's projectile speed factor follows the distance to the target.
class AdjustWeaponProjectileSpeed : public SimpleAction {
 public:
  float refDistance = 1;
  float minSpeedMultipler = 0.1f;
  Core::Character::MoveType MoveType = Core::Character::MoveType::Null;
  /// The weapon tuned (the last matching one found at wake-up), or none.
  Engine::Ref<Core::Weapons::RangedWeapon> weapon;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class TestAction : public SimpleAction {
 public:
  TaskStatus taskStatus = TaskStatus::Success;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// A cheat hook left in trees: it succeeds and does nothing else.
class SetAgressionCheat : public SimpleAction {
 public:
  TaskStatus OnUpdate() override { return TaskStatus::Success; }
};

}  // namespace Core::AI
