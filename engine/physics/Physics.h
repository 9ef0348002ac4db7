#pragma once
// Physics queries and settings on the current world, callable from anywhere on the main
// thread. Layer masks are bit sets of layers (1 << layer); results name live colliders and
// are valid until objects change.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class Collider;

class Physics {
 public:
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = 1e30f, int layerMask = AllLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                      int layerMask = AllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, int layerMask = AllLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
  }
  /// Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = 1e30f,
                                            int layerMask = AllLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance = 1e30f, int layerMask = AllLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                      Quaternion orientation = Quaternion::identity(), float maxDistance = 1e30f,
                      int layerMask = AllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                           Quaternion orientation = Quaternion::identity(),
                                           int layerMask = AllLayers,
                                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(Vector3 position, float radius, int layerMask = AllLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
    return !OverlapSphere(position, radius, layerMask, q).empty();
  }

  /// Makes the pair ignore (or meet again) each other for contacts and triggers.
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(Collider* a, Collider* b);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);

  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  /// The 2D gravity of the game's projectile arcs.
  static Vector2 gravity2D();
  static void SetGravity2D(Vector2 g);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);

  /// Pushes transform changes made since the last step to the collision world now.
  static void SyncTransforms();

  static int NameToLayer(std::string_view name);
  /// Bit mask of the named layers; unknown names are skipped.
  static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace Engine
