/*
 * Advances one imposed motion frame by frame and returns its velocity. UpdateVelocity takes one of
 * two paths: the Hurricane path compares the distance covered with the distance expected and turns
 * blocked axes around, the other applies gravity, ground stops and bounces. Both end in
 * AddFriction. The constructor prepares the previous position and time step that the first
 * Hurricane comparison needs.
 */
#include "game/combat/ConstantSpeedInstance.h"

#include "engine/scene/ServiceRegistry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/time/Time.h"

namespace Core {


ConstantSpeedInstance::ConstantSpeedInstance(Engine::Vector3 velocity_, Engine::Vector3 position, float gravity,
                                             float stopTime_, float bounceSpeedMultiplier_,
                                             Engine::Vector2 maxExternalSpeed_, float bounceMinimalVelocity_,
                                             int maxBounceCount_, bool hurricane, bool stopOnGroundInstant_,
                                             std::function<void()> onFinished_)
    : Active(true),
      Hurricane(hurricane),
      bounceMinimalVelocity(bounceMinimalVelocity_),
      velocity(velocity_),
      stopTime(stopTime_),
      bounceSpeedMultiplier(bounceSpeedMultiplier_),
      maxBounceCount(maxBounceCount_),
      maxExternalSpeed(maxExternalSpeed_),
      stopOnGroundInstant(stopOnGroundInstant_),
      onFinished(std::move(onFinished_)),
      Gravity(gravity),
      smoothVelocity(velocity_) {
  float dt = Engine::Time::deltaTime();
  // Dated one step back so that the first comparison finds no obstacle. At x = 10 with speed 5 and
  // a step of 0.02, the previous x is 9.9, exactly the expected 0.1 away.
  previousPosition = position - velocity_ * dt;
  previousDeltaT = dt;
}

Engine::Vector3 ConstantSpeedInstance::UpdateVelocity(float gravityAcceleration, bool isGrounded, float deltaTime,
                                                      Engine::Vector3 /*collisionVector*/, Engine::Vector3 position,
                                                      bool zeroOnGround) {
  // While time stands still nothing changes, including the stored position and step.
  if (Engine::Time::timeScale() == 0) return velocity;
  if (Hurricane) {
    Engine::Vector3 p = position, q = previousPosition;
    float d = previousDeltaT;
    previousDeltaT = Engine::Time::deltaTime();
    previousPosition = p;
    // An axis is blocked when the distance covered is more than 60% off the expected one. For an
    // expected 0.1, a move of 0.03 misses by 0.07 and counts, a move of 0.05 does not.
    auto blocked = [&](float pc, float qc, float vc) { return std::fabs(pc - qc - vc * d) > 0.6f * std::fabs(vc * d); };
    bool bx = blocked(p.x, q.x, velocity.x);
    bool by = blocked(p.y, q.y, velocity.y);
    bool bz = blocked(p.z, q.z, velocity.z);
    // The motion runs inside the world's step: the current world is the mover's.
    if (!by && velocity.y > 0)
      if (auto* camera = Engine::ServiceRegistry::Find<ICameraSpace>(static_cast<const Engine::Component*>(nullptr)))
        by = camera->CameraLocalPosition(p).y > 2;
    if (!bx && !by && !bz) {
      flipCounter = 0;
    } else if (++flipCounter >= 3) {
      if (bx) velocity.x *= Engine::Random::Range(-1.1f, -0.9f);
      if (by) velocity.y *= Engine::Random::Range(-1.1f, -0.9f);
      if (bz) velocity.z *= Engine::Random::Range(-1.1f, -0.9f);
      flipCounter = 0;
    }
    if (isGrounded && velocity.y < 0) velocity.y = -velocity.y;
  } else {
    if (!isGrounded) velocity.y += Gravity * gravityAcceleration * deltaTime;
    if (stopOnGroundInstant && isGrounded) velocity.x = 0;
    if (bounceSpeedMultiplier > 0) {
      if (isGrounded && currentBounceCount < maxBounceCount) Bounce();
    } else if (isGrounded && velocity.y < 0) {
      velocity.y = zeroOnGround ? 0.f : -1.f;
    }
  }
  AddFriction();
  return velocity;
}

void ConstantSpeedInstance::Bounce() {
  // Only a fall at least as fast as the minimum bounces. With a minimum of 0.1 and a multiplier of
  // 0.5, -4 becomes 2, while -0.05 is left alone.
  if (velocity.y > -bounceMinimalVelocity) return;
  velocity.y = bounceSpeedMultiplier * -velocity.y;
  if (!OnBounce.Empty()) {
    OnBounce.Invoke(currentBounceCount);
    currentBounceCount += 1;
  }
}

void ConstantSpeedInstance::AddFriction() {
  // Zero or a negative stop time, such as the default -1, means no friction. With a stop time of 1
  // and a step of 0.02, k is 0.2 and a speed of 5 drops to 4.
  if (stopTime <= 0) return;
  // Clamped: a long frame or a short stop time would otherwise reverse or grow the motion.
  float k = std::min(Engine::Time::deltaTime() * 10.f / stopTime, 1.f);
  velocity = velocity - velocity * k;
}

void ConstantSpeedInstance::UseOnFinished() {
  if (!onFinished) return;
  // Moved out and cleared before the call, so a callback that ends up here again finds nothing to
  // run.
  auto f = std::move(onFinished);
  onFinished = nullptr;
  f();
}

}  // namespace Core
