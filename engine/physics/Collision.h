#pragma once
// What contact callbacks receive. The data is transient: keep none of it past the callback
// except through Ref handles.
#include <vector>

#include "engine/math/Vector3.h"

namespace Engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;
class CharacterController;

struct ContactPoint {
  Vector3 point;
  /// Points from the other collider towards this one.
  Vector3 normal;
  /// Negative when the shapes overlap.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// One solid contact pair as seen by one side: everything names the other side.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  /// Velocity of this side relative to the other.
  Vector3 relativeVelocity;
  std::vector<ContactPoint> contacts;
  int contactCount() const { return static_cast<int>(contacts.size()); }
};

/// Bits of what a character controller's Move touched.
enum CollisionFlags : int {
  CollisionFlagsNone = 0,
  CollisionFlagsSides = 1,
  CollisionFlagsAbove = 2,
  CollisionFlagsBelow = 4,
};

/// A contact made by a character controller's own Move.
struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vector3 point;
  Vector3 normal;
  Vector3 moveDirection;
  float moveLength = 0;
};

}  // namespace Engine
