#pragma once
// Moves a character through its capsule controller: stick direction to walk or sprint speed,
// jumps with a computed gravity multiplier, ground test, constant-speed pushes, stage bounds,
// push-back of struck immune units, teleports. x runs along the stage, z is depth, y height.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/HitTrigger.h"

namespace Engine {
class CharacterController;
class Transform;
}  // namespace Engine

namespace Core {
class AttackDealer;
class AttackInstance;
class ICombatUnit;
}  // namespace Core

namespace Core::Character {

class BaseCharacterStats;
class BaseCharacterPlaystyleSO;
class CharacterVisual;
class Unit;

/// How a push ends at a bound (read by arena borders).

class CharacterMovement {
 public:
  /// A player's travelled distance for the statistics, counted every half second of game time.
  class Odometer {
   public:
    static constexpr float Interval = 0.5f;
    Engine::Ref<Engine::CharacterController> controller;
    bool suspended = false;
    Engine::Vector3 position;
    const BaseCharacterPlaystyleSO* character = nullptr;

    void Start(const Unit& unit, Engine::CharacterController* cc);
    /// Called each movement step; counts once per interval.
    void Tick();
    void Update();
    void Suspend();
    void Resume();

   private:
    float nextCount_ = 0;
  };

  static constexpr int FloorLayerMask = 256;
  static constexpr float GroundDistance = 0.1f;
  static constexpr float FloorRayLength = 50.f;

  CharacterMovement(Engine::CharacterController* controller, BaseCharacterStats* stats, CharacterVisual* visual,
                    const std::vector<Engine::Transform*>& flippingTransforms);

  // Class-wide modes of set pieces and bonus games.
  static inline bool ChaseMode = false;
  static bool WackAMoleMode();
  static void SetWackAMoleMode(bool v);
  static bool ZombieBowling();
  static void SetZombieBowling(bool v);

  Engine::Vector3 floorRaycastOffset{0, 0.2f, 0};
  float DistanceToGround = 0;
  bool GroundDetected = false;
  bool jump = false;
  bool Sprint = false;
  Engine::Vector3 direction;
  Engine::Vector3 Velocity;
  Engine::Vector3 externalForce;
  Engine::Vector3 lastVelocity;
  bool CanUseExternalForce = true;
  float currentGMultiplier = 1;
  bool BlockInputs = false;
  bool CanWalk = true, CanRotate = true, CanJump = true;
  bool BoundsCollisionsDisabled = false;
  /// How a push ends at a bound (set by knock-backs, read by borders).
  Core::BoundsInteraction CurrentBoundsInteraction = Core::BoundsInteraction::none;
  Engine::Vector3 currentVisualDirection{1, 0, 0};
  bool KeepInBounds = false;
  bool WasGrounded = true;
  bool CanLand = false;
  bool CanRideBed = false, IsInsideRoom = false;
  bool FlipLock = false;
  Engine::Vector3 CollisionVector;
  Engine::Callback<Engine::Vector3> VisualDirectionSwitched;
  /// The active push (a copy of the one started).
  Core::ConstantSpeedInstance speedInstance;
  /// Raised when a push starts for a unit that holds a received attack.
  Engine::Multicast<const Core::ConstantSpeedInstance&, const Core::AttackInstance&> OnStartConstantSpeed;
  bool sustainConstantSpeed = false;
  int64_t lastFrame = -1;
  /// The stage section current at the first bounds check (bosses stay in theirs).
  int spawnSection = -1;
  std::unique_ptr<Odometer> odometer;

  bool CanMove() const { return CanWalk || CanRotate; }
  void SetCanMove(bool v) { CanWalk = CanRotate = v; }
  bool Grounded() const { return grounded_; }
  void SetGrounded(bool value);
  bool LooksLeft() const { return currentVisualDirection.x < 0; }
  Engine::CharacterController* CC() const { return controller_.Get(); }
  Engine::Transform* Visual() const;
  Unit* unit() const { return unit_; }
  void UpdateStats(BaseCharacterStats* stats) { myStats_ = stats; }

  void UpdateMove(bool treeWillUpdate);
  void SetMovementDirection(Engine::Vector2 d) { direction = {d.x, d.y, 0}; }
  void SetJump(bool v) { jump = v; }
  void Reset();
  bool LandedWithClear();
  bool PeekLanded() const { return landed_ && CanLand; }
  bool LandedIgnoreBlock() const { return landed_; }

  void ForceFlipToRight();
  void ForceFlipToLeft();
  void ForceFlip(Engine::Vector3 dir);
  void FaceUnit(const Unit& u);
  void FlipTransforms(Engine::Vector3 direction);
  void SaveVelocity(bool clear) { lastVelocity = clear ? Engine::Vector3{} : Velocity; }
  void TeleportTo(Engine::Vector3 position, bool keepVelofityY);
  void ForceMovement(Engine::Vector3 move);
  void MoveTo(Engine::Vector3 target, float maxSpeed);
  void EnableCharacterControllerCollisions(bool enable, bool raw);

  void StartConstantSpeed(const Core::ConstantSpeedInstance& push, bool startImmediately);
  /// The attacker's bounce modules, in array order.
  static void PlayOnBounceModules(Core::AttackDealer* attacker, Core::ICombatUnit* victim, int bounceCount);
  void SustainConstantSpeed() { sustainConstantSpeed = true; }
  bool HasActiveConstantSpeedBehaviour() const { return speedInstance.Active; }
  void SetSpeedInstanceActive(bool v) { speedInstance.Active = v; }
  void StopConstantSpeed(bool keepVertical);
  void StopConstantSpeedInstance();
  void BounceX() { speedInstance.velocity.x = -speedInstance.velocity.x; }
  void AddVelocityToConstantSpeed(Engine::Vector3 v) { speedInstance.AddVelocity(v); }
  void PushBack(Engine::Vector3 attackerPos, float attackConfigDamage);

  void CheckGround();
  void CheckBounds();
  void CheckInput();
  void Flip() { ForceFlip(direction); }
  void Jump();
  void GroundMove();
  void Gravity();
  void Move(bool treeWillUpdate);
  void ConstantSpeedMove(bool treeWillUpdate);

  /// Engine gravity's y (negative); below zero even when the engine's is not.
  static float GravityY();

 private:
  void CheckPosition();
  Engine::Vector3 Position() const;

  BaseCharacterStats* myStats_;
  CharacterVisual* characterVisual_;
  Unit* unit_ = nullptr;
  Engine::Ref<Engine::CharacterController> controller_;
  std::vector<std::pair<Engine::Ref<Engine::Transform>, bool>> flipingTransforms_;
  bool grounded_ = true;
  bool landed_ = false;
  bool inaccessibleReported_ = false;
};

}  // namespace Core::Character
