#pragma once
// The physics world of one World: collision world and dynamics on the backend, kept in step
// with colliders, rigid bodies and character controllers. In each fixed step it pushes
// transforms, steps bodies, writes their poses back, then delivers the contact and trigger
// callbacks it collected. Found or made with PhysicsSystem::Of(world).
#include <memory>
#include <vector>

#include "engine/debug/DebugDraw.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class World;
class Collider;
class Rigidbody;
class CharacterController;

namespace detail {
struct PhysicsImpl;
}

class PhysicsSystem : public WorldSystem, public DebugDrawSource {
 public:
  /// Starts from `settings` (the project's physics.json when loaded by the app).
  explicit PhysicsSystem(World& world, PhysicsSettings settings = {});
  ~PhysicsSystem() override;

  /// The world's physics system, added with default settings when missing.
  static PhysicsSystem& Of(World& world);
  /// The current world's, or none.
  static PhysicsSystem* Current();

  PhysicsSettings& settings() { return settings_; }
  void ApplySettings(const PhysicsSettings& s);
  void SetLayersCollide(int a, int b, bool collide);

  void FixedStep(World&) override;
  int Order() const override { return 0; }

  // ---- queries (world space) ----------------------------------------------------------
  bool Raycast(Vector3 origin, Vector3 dir, float maxDistance, int mask, QueryTriggerInteraction q,
               RaycastHit* hit);
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 dir, float maxDistance, int mask,
                                     QueryTriggerInteraction q);
  bool SphereCast(Vector3 origin, float radius, Vector3 dir, float maxDistance, int mask,
                  QueryTriggerInteraction q, RaycastHit* hit);
  bool BoxCast(Vector3 center, Vector3 halfExtents, Quaternion rot, Vector3 dir, float maxDistance, int mask,
               QueryTriggerInteraction q, RaycastHit* hit);
  std::vector<Collider*> OverlapSphere(Vector3 p, float radius, int mask, QueryTriggerInteraction q);
  std::vector<Collider*> OverlapBox(Vector3 c, Vector3 halfExtents, Quaternion rot, int mask,
                                    QueryTriggerInteraction q);

  void IgnoreCollision(Collider* a, Collider* b, bool ignore);
  bool GetIgnoreCollision(Collider* a, Collider* b) const;
  /// Pushes every collider's transform to the collision world.
  void SyncTransforms();

  // ---- called by the components ------------------------------------------------------
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  CollisionFlags MoveController(CharacterController* cc, Vector3 motion);
  /// One straight cast of a controller's capsule, its centre from `from` to `to`, against one
  /// collider, answered as the controller's moves answer it, or with `backendOnly` through the
  /// backend's own cast: for tests of their agreement.
  struct PairCast {
    bool hit = false;
    float fraction = 1;
    Vector3 point, normal;
  };
  PairCast CastController(CharacterController* cc, Vector3 from, Vector3 to, const Collider* other, bool backendOnly);

  /// Live colliders known to the backend (for tests and debug views).
  size_t ColliderCount() const;
  /// Outlines every collider taking part: solid ones and triggers in their own colours.
  void DrawDebug(DebugDraw& out) const override;

 private:
  World& world_;
  PhysicsSettings settings_;
  std::unique_ptr<detail::PhysicsImpl> impl_;
};

}  // namespace Engine
