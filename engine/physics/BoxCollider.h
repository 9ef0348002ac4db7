#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

/// A box of `size` around `center` (local space, scaled by the object's scale).
class BoxCollider : public Collider {
 public:
  ENGINE_CLONEABLE(BoxCollider)
  Vector3 center;
  Vector3 size{1, 1, 1};
  void VisitFields(FieldVisitor& v) override;
  ColliderShape Describe() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
  }
};

}  // namespace Engine
