#pragma once
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace Engine {

/// A box that the navigation mesh leaves out around it when carving is on. The mesh is not
/// cut while it moves: the area is excluded at the next build.
class NavMeshObstacle : public Component {
 public:
  ENGINE_CLONEABLE(NavMeshObstacle)
  Vector3 center;
  Vector3 size{1, 1, 1};
  bool carving = true;
  void VisitFields(FieldVisitor& v) override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Engine
