#pragma once
// Spins a loading-canvas decoration while it is shown; puts it back when the canvas goes.
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Transform;
}

namespace Core {

class LoadingScreenObjectsRotationController : public Engine::Component {
 public:
  bool rotateOnEnable = false;
  Engine::Ref<Engine::Transform> objectToRotate;
  /// Degrees per second per axis.
  Engine::Vector3 rotationForce{0, 0, 90};
  /// World Euler angles the object returns to when the controller is disabled.
  Engine::Vector3 baseRotation{0, 0, 0};
  Engine::RoutineHandle rotationCoroutine;
  bool shouldRotate = false;

  /// Starts spinning (only while the object is active).
  void StartRotation();
  /// Stops spinning and puts the object back.
  void EndRotation();

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(LoadingScreenObjectsRotationController)

 private:
  Engine::Routine Rotate();
  void ResetRotation();
};

}  // namespace Core
