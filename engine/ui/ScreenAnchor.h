#pragma once
// Keeps a world object where an interface element shows on screen: each late update its object
// moves to the point of its rect transform's pivot, as `camera` sees it `distance` in front.
// World sprites then sit on a canvas layout (a menu's model in its panel).
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {

class Camera;

class ScreenAnchor : public Component {
 public:
  ENGINE_CLONEABLE(ScreenAnchor)
  void VisitFields(FieldVisitor& v) override;

  Ref<Camera> camera;
  /// World units in front of the camera.
  float distance = 10.f;

  /// Moves the object now; false without camera, rect transform or canvas.
  bool Place();

 protected:
  void LateUpdate() override { Place(); }
};

}  // namespace Engine
