/*
 * Keeps a body's velocities and pending pushes in plain fields for the physics system to pick up,
 * and registers the body with that system while it is enabled.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/ClassRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/World.h"

namespace Engine {

ENGINE_REGISTER_CLASS(Rigidbody, "Rigidbody");

// Pending force, pending impulse and the backend slot are not copied, so a clone starts with none;
// the dirty flag marks the copied velocities as newly set.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic),
      freezeRotation(o.freezeRotation),
      velocity_(o.velocity_),
      angularVelocity_(o.angularVelocity_),
      velocityDirty_(true) {}

void Rigidbody::SetVelocity(Vector3 v) {
  velocity_ = v;
  velocityDirty_ = true;
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
  angularVelocity_ = v;
  velocityDirty_ = true;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  // The floor keeps the impulse division finite: at mass 0, an impulse of 1 adds a velocity change
  // of 10000.
  float m = mass > 1e-4f ? mass : 1e-4f;
  switch (mode) {
    case ForceMode::Force: pendingForce_ = pendingForce_ + force; break;
    // Scaled to newtons to share one sum with Force: acceleration 3 on mass 2 adds 6.
    case ForceMode::Acceleration: pendingForce_ = pendingForce_ + force * m; break;
    case ForceMode::Impulse: pendingImpulse_ = pendingImpulse_ + force / m; break;
    case ForceMode::VelocityChange: pendingImpulse_ = pendingImpulse_ + force; break;
  }
}

void Rigidbody::OnEnable() {
  if (World* w = world()) PhysicsSystem::Of(*w).Register(this);
}

void Rigidbody::OnDisable() {
  if (World* w = world())
    if (auto* s = w->GetSystem<PhysicsSystem>()) s->Unregister(this);
}

}  // namespace Engine
