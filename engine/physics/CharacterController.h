#pragma once
// A capsule moved by game code with collide-and-slide. It climbs steps up to `stepOffset`,
// walks slopes up to `slopeLimit` degrees, keeps `skinWidth` from what it touches and
// reports what it touched. It is also a collider: triggers and ray casts see it.
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace Engine {

namespace detail {
struct PhysicsImpl;
}

class CharacterController : public Collider {
 public:
  ENGINE_CLONEABLE(CharacterController)

  Vector3 center;
  float radius = 0.5f;
  float height = 2.f;
  /// Degrees; steeper surfaces are walls.
  float slopeLimit = 45.f;
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;
  /// Moves shorter than this are skipped (0: every move counts).
  float minMoveDistance = 0.001f;
  /// Push out of solid colliders the capsule overlaps before moving.
  bool enableOverlapRecovery = true;
  /// When off, bodies, triggers and queries do not see this controller (its Move still
  /// collides).
  bool detectCollisions = true;
  void VisitFields(FieldVisitor& v) override;

  /// Moves by `motion` (world units), sliding along what it hits; calls OnControllerColliderHit
  /// on this object's components for each contact. Disabled or inactive: nothing moves.
  CollisionFlags Move(Vector3 motion);
  /// Moves by `speed` per second of game time along x and z, plus gravity; true when grounded.
  bool SimpleMove(Vector3 speed);

  bool isGrounded() const { return (collisionFlags_ & CollisionFlagsBelow) != 0; }
  CollisionFlags collisionFlags() const { return collisionFlags_; }
  /// Actual displacement of the last Move divided by the frame time.
  Vector3 velocity() const { return velocity_; }

  ColliderShape Describe() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = 1;
    return s;
  }

 private:
  friend class PhysicsSystem;
  friend struct detail::PhysicsImpl;
  CollisionFlags collisionFlags_ = CollisionFlagsNone;
  Vector3 velocity_;
  float simpleFall_ = 0;
};

}  // namespace Engine
