// Serialised fields of the physics components.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

// The enabled state is not a plain field, so a local copy goes through the visitor and reaches
// SetEnabled only on reading; writing must not switch the component.
void Collider::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  bool on = IsEnabled();
  v.Field("enabled", on);
  if (v.IsReading()) SetEnabled(on);
  v.Field("isTrigger", isTrigger);
  v.Field("friction", friction);
  v.Field("bounciness", bounciness);
}

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center);
  v.Field("size", size);
}

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center);
  v.Field("radius", radius);
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("direction", direction);
  // A direction of 3 found in the data is reported and becomes 1, the y axis, so reading leaves a
  // valid axis index behind.
  if (v.IsReading() && (direction < 0 || direction > 2)) {
    v.Error("direction must be 0 (x), 1 (y) or 2 (z)");
    direction = 1;
  }
}

void MeshCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("vertices", vertices);
  v.Field("triangles", triangles);
  // The arrays are read straight into the public vectors, then moved out and handed back through
  // SetMesh. That drops triangles with bad indices and bumps the version, which SyncCollider
  // compares to decide on a rebuild.
  if (v.IsReading()) SetMesh(std::move(vertices), std::move(triangles));
}

void CharacterController::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("slopeLimit", slopeLimit);
  v.Field("stepOffset", stepOffset);
  v.Field("skinWidth", skinWidth);
  v.Field("minMoveDistance", minMoveDistance);
  v.Field("enableOverlapRecovery", enableOverlapRecovery);
  v.Field("detectCollisions", detectCollisions);
}

// Velocities and pending forces are run-time state and are left out. SyncBody compares mass,
// gravity, kinematic and rotation freeze with what the body was last bound with and rebinds it
// when one differs.
void Rigidbody::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("mass", mass);
  v.Field("drag", drag);
  v.Field("angularDrag", angularDrag);
  v.Field("useGravity", useGravity);
  v.Field("isKinematic", isKinematic);
  v.Field("freezeRotation", freezeRotation);
}

}  // namespace Engine
