#pragma once
// Tasks that move or turn the unit without a walk to a goal: a straight charge, a jump at the
// target, a teleport beside it, turning about, running, and pushing a fixed direction.
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "game/ai/SimpleAction.h"
#include "game/character/MoveType.h"

namespace Engine {
class Component;
}

namespace Core::AI {

class Charge : public SimpleAction {
 public:
  enum class ChargeType { Forward = 0, TowardEnemy = 1, OutwardEnemy = 2 };
  ENGINE_ENUM_NAMES_FRIEND(ChargeType, {"Forward", 0}, {"TowardEnemy", 1}, {"OutwardEnemy", 2})
  ChargeType chargeType = ChargeType::Forward;
  TaskStatus returnOnEdgeReached = TaskStatus::Inactive;
  float stopAtDistance = 1;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// Launches the unit at where the target will be; the flight goes on by itself.
class JumpToEnemy : public SimpleAction {
 public:
  /// How far short of the target to land, (x, depth).
  Engine::Vector2 offset{0, 0};
  float predictionTime = 1;
  float speedMultipler = 1;
  float agressionBoost = 0;
  float heightScale = 1;
  float SpeedMultipler = 1;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

/// The teleport effects a unit may carry (its in and out flashes).
class ITeleportEffects {
 public:
  virtual ~ITeleportEffects() = default;
  virtual void EmitTeleportIn() = 0;
  virtual void EmitTeleportOut() = 0;
};

/// Presses a start move, then after `Delay` teleports the unit to a free place beside the target.
class TeleportToEnemy : public SimpleAction {
 public:
  struct RefreshStatus {
    float lastUpdate = 0;
    float start = 0;
    bool started = false;
  };
  Core::Character::MoveType OnTeleportStarted = Core::Character::MoveType::Taunt;
  /// Places beside the target to try, (x, depth); x is mirrored for a unit looking left.
  std::vector<Engine::Vector2> offsetPool;
  float minTeleportDistance = 3;
  float predictionTime = 1;
  float delay = 0.5f;
  float agressionBoost = 0.25f;
  float Delay = 0.5f;
  TaskStatus returnOnFail = TaskStatus::Inactive, returnOnTeleporting = TaskStatus::Inactive,
             returnOnTeleported = TaskStatus::Inactive;
  RefreshStatus LastRefreshStatus;
  Engine::Vector3 cashedTeleportPos;
  /// The unit's teleport effects, found at wake-up, or none.
  Engine::Ref<Engine::Component> draculaTp;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class Rotate : public SimpleAction {
 public:
  enum class Mode { toEnemy = 0, toAlly = 1, toCenter = 2 };
  ENGINE_ENUM_NAMES_FRIEND(Mode, {"toEnemy", 0}, {"toAlly", 1}, {"toCenter", 2})
  Mode mode = Mode::toEnemy;
  bool force = false;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// Turns the unit toward the farther edge of the view.
class RotateToFurtherBound : public SimpleAction {
 public:
  TaskStatus OnUpdate() override;
};

class Run : public SimpleAction {
 public:
  bool activate = true;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

class SetMoveDir : public SimpleAction {
 public:
  Engine::Vector2 direction{0, 0};
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

}  // namespace Core::AI
