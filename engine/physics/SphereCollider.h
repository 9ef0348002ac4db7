#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

/// A sphere of `radius` around `center`; scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
 public:
  ENGINE_CLONEABLE(SphereCollider)
  Vector3 center;
  float radius = 0.5f;
  void VisitFields(FieldVisitor& v) override;
  ColliderShape Describe() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
  }
};

}  // namespace Engine
