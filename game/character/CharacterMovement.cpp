/*
 * Carries a character through one movement step per frame: ground test, then either an active push
 * or ordinary walking and jumping, then stage bounds, rescue from unreachable heights and distance
 * counting. The steps share Velocity, direction, the grounded flag and speedInstance, so their
 * order matters. Callers set direction, jump and sustainConstantSpeed before UpdateMove; a step
 * with treeWillUpdate set uses up the input or the sustain flag, which must then be given again.
 * Teleports pause the odometer so that jumps in position are not counted as travel.
 */
#include "game/character/CharacterMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"

namespace Core::Character {

namespace {
float Dt() { return Engine::Time::deltaTime(); }
}  // namespace

// ---- pushes --------------------------------------------------------------------------------

// ---- class-wide modes ----------------------------------------------------------------------

bool CharacterMovement::WackAMoleMode() { return CharacterServices::WhackAMoleMode; }
void CharacterMovement::SetWackAMoleMode(bool v) { CharacterServices::WhackAMoleMode = v; }
bool CharacterMovement::ZombieBowling() { return CharacterServices::ZombieBowling; }
void CharacterMovement::SetZombieBowling(bool v) { CharacterServices::ZombieBowling = v; }

float CharacterMovement::GravityY() {
  const float g = Engine::Physics::gravity().y;
  // Jump divides by this value, so a zero or upward engine gravity is replaced by -9.81.
  return g < 0 ? g : -9.81f;
}

// ---- construction --------------------------------------------------------------------------

CharacterMovement::CharacterMovement(Engine::CharacterController* controller, BaseCharacterStats* stats,
                                     CharacterVisual* visual, const std::vector<Engine::Transform*>& flippingTransforms)
    : myStats_(stats), characterVisual_(visual), controller_(controller) {
  unit_ = visual ? visual->GetUnit() : nullptr;
  // CheckGround moves the capsule by just 0.0001, which a larger minimum distance could swallow.
  if (controller) controller->minMoveDistance = 0;
  const bool looksLeft = visual && visual->LooksLeft();
  // Remembers whether each transform's right axis points the way the character faces now;
  // FlipTransforms relies on this pairing, so the visual must already have its starting direction.
  for (auto* t : flippingTransforms)
    if (t) flipingTransforms_.emplace_back(t, (t->right().x > 0) != looksLeft);
  VisualDirectionSwitched = Engine::Callback<Engine::Vector3>(this, &CharacterMovement::FlipTransforms, "FlipTransforms");
  KeepInBounds = unit_ && (unit_->hasPlayerSlot || unit_->IsBoss());
  if (unit_ && unit_->IsPlayer()) {
    odometer = std::make_unique<Odometer>();
    odometer->Start(*unit_, controller);
  }
}

// ---- odometer ------------------------------------------------------------------------------

void CharacterMovement::Odometer::Start(const Unit& unit, Engine::CharacterController* cc) {
  controller = cc;
  character = unit.MyCharacterPlaystyle();
  position = cc ? cc->transform()->position() : unit.UnitPosition();
  nextCount_ = Engine::Time::time() + Interval;
}

// The next count is set from the current time, not from the missed deadline, so a long frame gives
// one count and not several.
void CharacterMovement::Odometer::Tick() {
  if (Engine::Time::time() < nextCount_) return;
  nextCount_ = Engine::Time::time() + Interval;
  Update();
}

// Adds the straight line between two samples: a character that walks 1 right and 1 back within one
// interval adds 0. The sample moves on even when no statistics service is found.
void CharacterMovement::Odometer::Update() {
  if (suspended || !controller) return;
  const Engine::Vector3 now = controller->transform()->position();
  if (auto* stats = Engine::ServiceRegistry::Find<IStatisticsService>(controller.Get())) stats->AddDistance(character, (now - position).magnitude());
  position = now;
}

// Counts the distance up to now before pausing; Resume then samples the position afresh, so
// whatever happened in between is left out.
void CharacterMovement::Odometer::Suspend() {
  Update();
  suspended = true;
}

void CharacterMovement::Odometer::Resume() {
  if (controller) position = controller->transform()->position();
  suspended = false;
}

Engine::Transform* CharacterMovement::Visual() const { return characterVisual_ ? characterVisual_->Transform() : nullptr; }

Engine::Vector3 CharacterMovement::Position() const {
  if (auto* c = CC()) return c->transform()->position();
  return unit_ ? unit_->UnitPosition() : Engine::Vector3{};
}

void CharacterMovement::SetGrounded(bool value) {
  WasGrounded = grounded_;
  // Latched on the change from air to ground and kept over later steps until LandedWithClear or
  // Jump clears it.
  if (!grounded_ && value) landed_ = true;
  grounded_ = value;
}

void CharacterMovement::Reset() {
  DistanceToGround = 0;
  CanWalk = CanRotate = CanJump = CanLand = true;
  WasGrounded = false;
}

bool CharacterMovement::LandedWithClear() {
  // A landing made while CanLand is false stays latched and is reported once landing is allowed
  // again.
  if (!CanLand) return false;
  const bool l = landed_;
  landed_ = false;
  return l;
}

// ---- facing --------------------------------------------------------------------------------

void CharacterMovement::ForceFlipToRight() {
  currentVisualDirection = {1, 0, 0};
  if (characterVisual_) characterVisual_->FlipRight();
  VisualDirectionSwitched({1, 0, 0});
}

void CharacterMovement::ForceFlipToLeft() {
  currentVisualDirection = {-1, 0, 0};
  if (characterVisual_) characterVisual_->FilpLeft();
  VisualDirectionSwitched({-1, 0, 0});
}

// Compares the wanted side with both the visual and the stored direction, so a mismatch in either
// one causes a flip. A direction with x of 0 leaves the facing alone.
void CharacterMovement::ForceFlip(Engine::Vector3 dir) {
  const bool visualLeft = characterVisual_ && characterVisual_->LooksLeft();
  if (dir.x > 0 && (visualLeft || currentVisualDirection.x < 0))
    ForceFlipToRight();
  else if (dir.x < 0 && (!visualLeft || currentVisualDirection.x > 0))
    ForceFlipToLeft();
}

// Takes the side opposite to the other unit's facing, whatever their positions: if it looks left,
// this one turns right. A unit without a visual counts as looking right.
void CharacterMovement::FaceUnit(const Unit& u) {
  if (u.MyCharacterVisual() && u.MyCharacterVisual()->LooksLeft())
    ForceFlipToRight();
  else
    ForceFlipToLeft();
}

void CharacterMovement::FlipTransforms(Engine::Vector3 dir) {
  for (auto& [ref, alongFacing] : flipingTransforms_) {
    Engine::Transform* t = ref.Get();
    if (!t) continue;
    Engine::Vector3 e = t->localEulerAngles();
    auto positive = [](float a) { return a < 0 ? a + 360.f : a; };
    // A transform stored as along the facing gets 0 when looking right and 180 when looking left;
    // one stored as against it gets 180 and 0.
    const float y = alongFacing == (dir.x < 0) ? 180.f : 0.f;
    t->SetLocalEulerAngles({positive(e.x), y, positive(e.z)});
  }
}

// ---- teleports and forced moves ------------------------------------------------------------

void CharacterMovement::TeleportTo(Engine::Vector3 position, bool keepVelofityY) {
  if (odometer) odometer->Suspend();
  Engine::CharacterController* cc = CC();
  const bool wasEnabled = cc && cc->IsEnabled();
  // The controller is off while the transform is written directly, and afterwards gets back its
  // earlier state, so a teleport does not switch on a controller that was disabled.
  if (cc) cc->SetEnabled(false);
  const float vy = Velocity.y;
  // Clearing lastVelocity also makes a following jump go straight up. An active push is left alone
  // and goes on from the new position.
  Velocity = direction = lastVelocity = {};
  if (keepVelofityY) Velocity.y = lastVelocity.y = vy;
  if (cc)
    cc->transform()->SetPosition(position);
  else if (unit_)
    unit_->transform()->SetPosition(position);
  if (cc) cc->SetEnabled(wasEnabled);
  if (odometer) odometer->Resume();
}

// The argument is a distance, not a speed. An enabled controller moves through Move; otherwise the
// transform is shifted directly.
void CharacterMovement::ForceMovement(Engine::Vector3 move) {
  Engine::CharacterController* cc = CC();
  if (cc && cc->IsEnabled())
    cc->Move(move);
  else if (cc)
    cc->transform()->SetPosition(cc->transform()->position() + move);
  else if (unit_)
    unit_->transform()->SetPosition(unit_->transform()->position() + move);
}

void CharacterMovement::MoveTo(Engine::Vector3 target, float maxSpeed) {
  Engine::Vector3 d = target - Position();
  const float len = d.magnitude();
  // maxSpeed is the longest distance for one call and is not scaled by frame time: with a target
  // 10 away and a limit of 2, the step is scaled by 0.2 to a length of 2.
  if (len > maxSpeed && len > 0) d = d * (maxSpeed / len);
  ForceMovement(d);
}

void CharacterMovement::EnableCharacterControllerCollisions(bool enable, bool raw) {
  Engine::CharacterController* cc = CC();
  if (!cc) return;
  // Switching off is refused while there is floor below, even far below, because GroundDetected
  // also covers floor found by the long ray. The raw flag skips this test; switching on passes in
  // either case.
  if (!enable && GroundDetected && !raw) return;
  cc->enableOverlapRecovery = enable;
  cc->detectCollisions = enable;
}

// ---- constant speed ------------------------------------------------------------------------

void CharacterMovement::StartConstantSpeed(const Core::ConstantSpeedInstance& push, bool startImmediately) {
  // A throw over a running throw lands the first one (its landing damage is not lost); any
  // other new motion simply takes over, dropping the running one's completion.
  if (push.isToss && speedInstance.isToss && speedInstance.Active && speedInstance.onFinished) {
    // Taken out before the call, so a callback that starts or stops a push itself cannot run it a
    // second time.
    auto finished = std::move(speedInstance.onFinished);
    speedInstance.onFinished = nullptr;
    finished();
  }
  speedInstance = push;
  auto* combat = unit_ ? unit_->GetComponent<UnitCombat>() : nullptr;
  if (combat && combat->enemyAttackInstance) {
    // Bounces of a knock-back play the bounce modules of the attack that caused it.
    std::shared_ptr<Core::AttackInstance> record = combat->enemyAttackInstance;
    // The callback may outlive the victim, so it holds a reference that is checked on each bounce,
    // while the shared record keeps the attack alive.
    Engine::Ref<UnitCombat> victim(combat);
    speedInstance.OnBounce.Add(Engine::Callback<int>::Lambda(combat, [record, victim](int bounce) {
      if (UnitCombat* v = victim.Get()) PlayOnBounceModules(record->Attacker(), v, bounce);
    }, "PlayOnBounceModules"));
    OnStartConstantSpeed.Invoke(speedInstance, *record);
  }
  // Set after the listeners have run, so the push is active even if one of them switched it off.
  speedInstance.Active = true;
  // Without an immediate start the push waits: UpdateMove keeps using Move until
  // SustainConstantSpeed is called.
  sustainConstantSpeed = startImmediately;
}

void CharacterMovement::PlayOnBounceModules(Core::AttackDealer* attacker, Core::ICombatUnit* victim, int bounceCount) {
  const auto& config = attacker ? attacker->AttackConfig() : nullptr;
  if (!config) return;
  std::vector<Core::IOnBounce*> modules;
  config->TryGetModules(modules);
  for (Core::IOnBounce* m : modules) m->OnBounce(attacker, victim, bounceCount);
}

void CharacterMovement::StopConstantSpeed(bool keepVertical) {
  if (keepVertical && speedInstance.Active)
    Velocity.y = speedInstance.velocity.y;
  else
    Velocity = {};
  // Cleared before UseOnFinished, so a push started from within it would not be switched off again
  // here.
  speedInstance.Active = false;
  speedInstance.UseOnFinished();
}

// Takes the speed away but leaves the push active and its completion pending, unlike
// StopConstantSpeed.
void CharacterMovement::StopConstantSpeedInstance() {
  if (!speedInstance.Active) return;
  speedInstance.velocity = {};
  Velocity = {};
}

void CharacterMovement::PushBack(Engine::Vector3 attackerPos, float damage) {
  Engine::Vector3 dir = Position() - attackerPos;
  const float len = dir.magnitude();
  dir = len < 0.00001f ? Engine::Vector3{} : dir / len;
  const float k = damage / 20.f;
  // Strength runs from 0.5 to 5 and is full at 20 damage: 10 damage gives 0.5 * 4.5 + 0.5 = 2.75,
  // and 40 still gives 5. Negative damage gives 0.5.
  const float strength = k < 0 ? 0.5f : std::min(k, 1.f) * 4.5f + 0.5f;
  if (speedInstance.Active) {
    // Added to the running push instead of replacing it, so that push keeps its completion and
    // settings.
    speedInstance.velocity += dir * strength;
    return;
  }
  StartConstantSpeed(Core::ConstantSpeedInstance(dir * strength, Position(), 1, 1, 1, {2, 2}, 0.1f, 100, false, false, {}),
                     true);
}

// ---- the step ------------------------------------------------------------------------------

void CharacterMovement::UpdateMove(bool treeWillUpdate) {
  const int64_t frame = static_cast<int64_t>(Engine::Time::frameCount());
  // A second call in the same frame does nothing, so the first caller's treeWillUpdate decides for
  // that frame.
  if (lastFrame == frame) return;
  lastFrame = frame;
  if (treeWillUpdate) CheckGround();
  if (sustainConstantSpeed && speedInstance.Active)
    ConstantSpeedMove(treeWillUpdate);
  else
    Move(treeWillUpdate);
  CheckBounds();
  CheckPosition();
  if (odometer) odometer->Tick();
}

void CharacterMovement::CheckPosition() {
  const Engine::Vector3 p = Position();
  if (p.y >= -1 && p.y <= 90) {
    inaccessibleReported_ = false;
    return;
  }
  // One line per episode out of reach, not one per step.
  if (!inaccessibleReported_) {
    const std::string name = CC() ? CC()->gameObject()->name() : (unit_ ? unit_->UnitName() : "unit");
    Engine::Log::Error("{} is in inaccesible position ({:.2f}, {:.2f}, {:.2f})", name, p.x, p.y, p.z);
    inaccessibleReported_ = true;
  }
  Engine::Vector3 point;
  // Looks for a walkable point from floor height under the character. When none is found the
  // character stays where it is and the search runs again next step.
  if (auto* paths = Engine::ServiceRegistry::Find<IPathService>(CC()); paths && paths->NearestWalkable({p.x, 0, p.z}, 3.f, point))
    TeleportTo(point, false);
}

void CharacterMovement::CheckGround() {
  Engine::CharacterController* cc = CC();
  // The tiny downward move comes before isGrounded is read, so the answer reflects contact at the
  // present position.
  if (cc && cc->gameObject()->activeInHierarchy() && cc->IsEnabled()) cc->Move(Engine::Vector3{0, -0.0001f, 0});
  DistanceToGround = 0;
  if (cc && cc->IsEnabled() && cc->isGrounded()) {
    GroundDetected = true;
    SetGrounded(true);
    return;
  }
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(Position() + floorRaycastOffset, Engine::Vector3{0, -1, 0}, hit, FloorRayLength,
                                FloorLayerMask)) {
    GroundDetected = false;
    SetGrounded(false);
    return;
  }
  DistanceToGround = hit.distance;
  // Floor was found, but the character counts as grounded only when it is close; in mid-jump
  // GroundDetected is true while the grounded flag is false.
  GroundDetected = true;
  SetGrounded(hit.distance < GroundDistance);
}

void CharacterMovement::CheckInput() {
  // Direction survives while either ability is left: with only CanRotate it still turns the
  // character, and Move then zeroes the walking speed.
  if ((!CanWalk && !CanRotate) || BlockInputs) direction.x = direction.y = 0;
  if (!CanJump || BlockInputs) jump = false;
}

void CharacterMovement::Move(bool treeWillUpdate) {
  CheckInput();
  if (CanRotate) Flip();
  if (grounded_) {
    if (jump)
      Jump();
    else
      GroundMove();
  }
  // Runs after Jump, which has cleared the grounded flag; otherwise the new upward speed would be
  // overwritten by the grounded value.
  Gravity();
  Engine::CharacterController* cc = CC();
  if (cc && cc->IsEnabled()) {
    if (!CanWalk) Velocity.x = Velocity.z = 0;
    Engine::Vector3 v = Velocity;
    if (CanUseExternalForce) v += externalForce;
    const float dt = Dt();
    cc->Move({v.x * dt * (ChaseMode ? 0.7f : 1.f), v.y * dt, v.z * dt});
  }
  // A jump request lasts one step, so one made in the air is dropped and not saved for the
  // landing.
  jump = false;
  if (treeWillUpdate) direction = {};
}

void CharacterMovement::GroundMove() {
  if (!myStats_) return;
  const float speed = (Sprint || ChaseMode) ? myStats_->sprintSpeed : myStats_->speed;
  Velocity.x = speed * direction.x;
  // Depth speed is at least the forward speed: with speed 3 and verticalSpeed 5, full input gives
  // 3 along x and 5 along z.
  Velocity.z = std::max(speed, myStats_->verticalSpeed) * direction.y;
}

void CharacterMovement::Jump() {
  WasGrounded = grounded_;
  grounded_ = false;
  landed_ = false;
  if (!myStats_) return;
  // Only the sign of the velocity kept by SaveVelocity matters; the forward speed itself comes
  // from the stats.
  const float forward = lastVelocity.x == 0 ? 0.f : myStats_->jumpForwardDistance.x;
  Velocity.x = lastVelocity.x < 0 ? -forward : forward;
  const bool still = Velocity.x == 0;
  const float h = still ? myStats_->jumpDistance : myStats_->jumpForwardDistance.y;
  const float T = still ? myStats_->jumpDuration : myStats_->jumpForwardDuration;
  const float g = GravityY();
  // A zero duration would divide by zero: such a jump does not leave the ground.
  if (T <= 0 || h == 0) {
    currentGMultiplier = 1;
    Velocity.y = 0;
    return;
  }
  // Chosen so that the flight lasts T. With h = 4, T = 1 and g = -10 the multiplier is 0.8 and the
  // starting speed 4; the pull of -8 brings the character to a peak of 1 after half a second and
  // back to its starting height after one.
  currentGMultiplier = -2.f * h / (T * g * T);
  Velocity.y = g * (-0.5f * currentGMultiplier) * T;
  if (auto* stats = Engine::ServiceRegistry::Find<IStatisticsService>(CC()); stats && unit_) stats->AddJump(unit_->MyCharacterPlaystyle());
}

void CharacterMovement::Gravity() {
  // A small fixed downward speed holds the capsule on the floor without building up. In the air
  // the last jump's multiplier stays in use, even for a fall without a jump.
  if (grounded_)
    Velocity.y = -0.125f;
  else
    Velocity.y += Dt() * currentGMultiplier * GravityY();
}

void CharacterMovement::ConstantSpeedMove(bool treeWillUpdate) {
  Engine::CharacterController* cc = CC();
  if (!cc || !cc->IsEnabled()) return;
  const float dt = Dt();
  Velocity = speedInstance.UpdateVelocity(GravityY() * 6.f, grounded_, dt, CollisionVector, Position(), false);
  Engine::Vector3 v = speedInstance.velocity;
  if (CanUseExternalForce) v += externalForce;
  cc->Move(v * dt);
  CollisionVector = {};
  // The push must be sustained again before the next step, or Move takes over while the push stays
  // active.
  if (treeWillUpdate) sustainConstantSpeed = false;
}

void CharacterMovement::CheckBounds() {
  IStageBounds* b = Engine::ServiceRegistry::Find<IStageBounds>(CC());
  if (!b || !unit_) return;
  if (spawnSection < 0) spawnSection = b->CurrentSection();
  const Engine::Vector3 p = Position();
  const float dL = b->LeftDistance(p);
  const float dR = b->RightDistance(p);
  if (AnimatorController* a = unit_->Animator()) {
    // Written before the early returns below, so ordinary enemies get these distances too. The
    // nearer of stage bound and camera edge counts.
    a->DistanceToBoundL = std::min(dL, p.x - b->CameraLeftX());
    a->DistanceToBoundR = std::min(dR, b->CameraRightX() - p.x);
    a->DistanceToNearestBound = std::min(a->DistanceToBoundL, a->DistanceToBoundR);
  }
  const bool player = unit_->hasPlayerSlot;
  if (!player && !unit_->IsBoss()) return;
  if (b->IntroPlaying()) return;
  if (!player && b->CurrentSection() != spawnSection) return;
  if (!KeepInBounds) return;
  // A negative distance is how far the unit is past the bound: at x = 4 with dL = -0.5 it goes
  // back to 4.5. Vertical speed is kept so a fall continues.
  if (dL <= 0 && (!player || b->LeftBlocksPlayer(*unit_)) && !BoundsCollisionsDisabled)
    TeleportTo({p.x - dL, p.y, p.z}, true);
  if (dR <= 0) {
    if (player && !b->RightBlocksPlayer(*unit_)) {
      // A player whom the right bound does not block may walk past it, and is reported on each
      // step spent 1 or more beyond.
      if (dR <= -1) b->PlayerHasReachedBound(*unit_);
    } else if (!BoundsCollisionsDisabled) {
      TeleportTo({p.x + dR, p.y, p.z}, true);
    }
  }
}

}  // namespace Core::Character
