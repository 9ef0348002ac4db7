#pragma once
// Result of a ray or shape cast.
#include "engine/math/Vector3.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};
  Vector3 GetPoint(float d) const { return origin + direction.normalized() * d; }
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// Every layer.
inline constexpr int AllLayers = -1;

}  // namespace Engine
