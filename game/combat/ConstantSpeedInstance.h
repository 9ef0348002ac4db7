#pragma once
// One motion a body's own controls do not produce (knock-back, toss, dash): gravity, counted
// ground bounces, friction over a stop time and a ricochet mode. A value: the builder's copy
// stays independent of the one a movement runs.
#include <functional>

#include "engine/core/Callback.h"
#include "engine/core/Multicast.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Core {

struct ConstantSpeedInstance {
  ConstantSpeedInstance() = default;
  ConstantSpeedInstance(Engine::Vector3 velocity, Engine::Vector3 position, float gravity, float stopTime,
                        float bounceSpeedMultiplier, Engine::Vector2 maxExternalSpeed, float bounceMinimalVelocity,
                        int maxBounceCount, bool hurricane, bool stopOnGroundInstant,
                        std::function<void()> onFinished);

  /// Raised at each counted ground bounce with the bounce number (from 0).
  Engine::Multicast<int> OnBounce;
  bool Active = false;
  bool Hurricane = false;
  float bounceMinimalVelocity = 0.1f;
  Engine::Vector3 velocity;
  float stopTime = -1;
  float bounceSpeedMultiplier = 0;
  int maxBounceCount = 0;
  int currentBounceCount = 0;
  Engine::Vector3 previousPosition;
  Engine::Vector2 maxExternalSpeed;
  bool stopOnGroundInstant = false;
  float previousDeltaT = 0;
  int flipCounter = 0;
  std::function<void()> onFinished;
  /// A throw's flight (set by the toss module): a throw started over a running one lands the first.
  bool isToss = false;
  float Gravity = 1;
  Engine::Vector3 smoothVelocity;

  Engine::Vector3 Velocity() const { return velocity; }
  void SetVelocity(Engine::Vector3 v) { velocity = v; }

  /// This frame's velocity. `collisionVector` is accepted for callers' symmetry and unused.
  Engine::Vector3 UpdateVelocity(float gravityAcceleration, bool isGrounded, float deltaTime,
                                 Engine::Vector3 collisionVector, Engine::Vector3 position, bool zeroOnGround);
  void GravityChange(float gravityAcceleration, float dt) { velocity.y += Gravity * gravityAcceleration * dt; }
  void AddVelocity(Engine::Vector3 change) { velocity = velocity + change; }
  void AddFriction();
  void Bounce();
  /// Runs the finish callback at most once.
  void UseOnFinished();

};

/// Maps a world position into the game camera's local space; provided by the camera while it
/// exists. Without it the ricochet ceiling is not checked.
class ICameraSpace {
 public:
  virtual ~ICameraSpace() = default;
  virtual Engine::Vector3 CameraLocalPosition(Engine::Vector3 worldPosition) const = 0;
};

}  // namespace Core
