/*
 * Turns an object a little each frame from a routine, started on enable or by another component
 * calling StartRotation. The shouldRotate flag keeps the loop going and the routine handle lets it
 * be stopped at once; stopping also returns the object to its base rotation.
 */
#include "game/core/scenes/LoadingScreenObjectsRotationController.h"

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"

namespace Core {

ENGINE_REGISTER_CLASS(LoadingScreenObjectsRotationController, "Core.LoadingScreenObjectsRotationController");

void LoadingScreenObjectsRotationController::OnEnable() {
  if (rotateOnEnable) StartRotation();
}

void LoadingScreenObjectsRotationController::OnDisable() {
  // The object's deactivation ends the routine; the decoration starts upright next time.
  shouldRotate = false;
  StopRoutine(rotationCoroutine);
  ResetRotation();
}

// The flag must be set before the routine starts, as the loop tests it. Stopping the earlier
// routine keeps a second call from leaving two loops that would double the speed.
void LoadingScreenObjectsRotationController::StartRotation() {
  if (!gameObject()->activeInHierarchy()) return;
  shouldRotate = true;
  StopRoutine(rotationCoroutine);
  rotationCoroutine = StartRoutine(Rotate());
}

void LoadingScreenObjectsRotationController::EndRotation() {
  shouldRotate = false;
  StopRoutine(rotationCoroutine);
  ResetRotation();
}

Engine::Routine LoadingScreenObjectsRotationController::Rotate() {
  // The frame it starts on does not turn it: the canvas is only just shown.
  co_await Engine::NextFrame();
  // With a force of 90 on z and a frame of 0.02 seconds, the object turns 1.8 degrees in that
  // frame.
  while (shouldRotate) {
    if (auto* t = objectToRotate.Get())
      t->SetLocalEulerAngles(t->localEulerAngles() + rotationForce * Engine::Time::deltaTime());
    co_await Engine::NextFrame();
  }
}

// Writes world angles, whereas the spin steps local ones, so the object ends at baseRotation
// whatever its parent's rotation.
void LoadingScreenObjectsRotationController::ResetRotation() {
  if (auto* t = objectToRotate.Get()) t->SetEulerAngles(baseRotation);
}

void LoadingScreenObjectsRotationController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("rotateOnEnable", rotateOnEnable);
  v.Field("objectToRotate", objectToRotate);
  v.Field("rotationForce", rotationForce);
  v.Field("baseRotation", baseRotation);
  v.Field("shouldRotate", shouldRotate);
}

}  // namespace Core
