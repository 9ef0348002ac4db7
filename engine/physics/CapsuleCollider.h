#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

/// A capsule along `direction` (0 x, 1 y, 2 z) of total `height` (caps included).
class CapsuleCollider : public Collider {
 public:
  ENGINE_CLONEABLE(CapsuleCollider)
  Vector3 center;
  float radius = 0.5f;
  float height = 2.f;
  int direction = 1;
  void VisitFields(FieldVisitor& v) override;
  ColliderShape Describe() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
  }
};

}  // namespace Engine
