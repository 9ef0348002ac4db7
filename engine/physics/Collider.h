#pragma once
// Base of every collider component. A collider takes part in physics while it is enabled and
// its object is active; its layer is its object's layer. Concrete shapes describe themselves
// through ColliderShape, which the physics system turns into the backend's shape.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/physics/BackendSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {

namespace detail {
struct PhysicsImpl;
}

class Rigidbody;
class PhysicsSystem;

struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vector3 center;
  Vector3 size{1, 1, 1};  // box
  float radius = 0.5f;    // sphere, capsule
  float height = 2.f;     // capsule, end to end
  int direction = 1;      // capsule axis: 0 x, 1 y, 2 z
  const std::vector<Vector3>* vertices = nullptr;  // mesh, local space
  const std::vector<int>* triangles = nullptr;     // mesh, three indices each
};

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& o);

  /// Triggers report overlaps and never push anything.
  bool isTrigger = false;
  /// Surface material: friction and bounciness (0 none, 1 full restitution).
  float friction = 0.6f;
  float bounciness = 0.f;

  bool enabled() const { return IsEnabled(); }
  void SetTrigger(bool on);
  int layer() const;

  /// The shape in the object's local space.
  virtual ColliderShape Describe() const = 0;
  /// World-space axis-aligned bounds.
  Bounds bounds() const;
  /// The point of the shape nearest to `point` (world space); the point itself when inside.
  /// Mesh colliders answer with their bounds.
  Vector3 ClosestPoint(Vector3 point) const;
  /// The rigid body that moves this collider: on its object or a parent; none when static.
  Rigidbody* attachedRigidbody() const;
  /// The object whose character controller carries this collider: its own object or the
  /// nearest parent with one; none when no controller is above it. Colliders carried by one
  /// controller raise no contacts with each other (a character's own volumes).
  GameObject* carrier() const;

  void OnEnable() override;
  void OnDisable() override;
  /// isTrigger, enabled and the material; shapes add theirs.
  void VisitFields(FieldVisitor& v) override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class PhysicsSystem;
  friend struct detail::PhysicsImpl;
  detail::BackendSlot slot_;

  // What contacts need from the hierarchy, looked up again only when the world's hierarchy
  // changed (contacts arrive by the thousand each step).
  struct Lookups {
    uint64_t version = 0;
    Rigidbody* body = nullptr;
    Ref<GameObject> carrier;
    // Components told about this collider's contacts: its object's, then the body's object's.
    std::shared_ptr<const std::vector<Ref<Component>>> receivers;
    size_t ownReceivers = 0;
    // Contact kinds none of the receivers takes, learnt as contacts arrive (a component that
    // leaves a callback at the default never takes it later).
    mutable uint8_t silent = 0;
  };
  const Lookups& CachedLookups() const;
  mutable Lookups lookups_;
};

}  // namespace Engine
