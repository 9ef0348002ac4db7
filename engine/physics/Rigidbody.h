#pragma once
// A simulated body on its object. Its shape is the first enabled solid collider on the same
// object, else the first one on a child it moves (none: a point mass that meets nothing). Stepped in the fixed update; the physics
// system writes the pose back to the transform after each step. Kinematic bodies follow
// their transform and push dynamic ones.
#include "engine/math/Vector3.h"
#include "engine/physics/BackendSlot.h"
#include "engine/scene/Component.h"

namespace Engine {

namespace detail {
struct PhysicsImpl;
}

class PhysicsSystem;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  ENGINE_CLONEABLE(Rigidbody)
  Rigidbody() = default;
  Rigidbody(const Rigidbody& o);

  float mass = 1.f;
  /// Linear and angular damping per second.
  float drag = 0.f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  void VisitFields(FieldVisitor& v) override;

  Vector3 velocity() const { return velocity_; }
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(Vector3 v);
  /// Applied at the next fixed step.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  bool IsSleeping() const { return false; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class PhysicsSystem;
  friend struct detail::PhysicsImpl;
  Vector3 velocity_;
  Vector3 angularVelocity_;
  Vector3 pendingForce_;      // newtons, for the next step
  Vector3 pendingImpulse_;    // velocity change, for the next step
  bool velocityDirty_ = false;
  detail::BackendSlot slot_;
};

}  // namespace Engine
