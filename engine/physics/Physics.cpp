/*
 * Forwards static calls to the physics system of the current world, so callers need no handle to
 * it. The system is looked up at the time of the call and, when there is none, the answer is
 * neutral: no hit, an empty list, default settings or nothing done. Settings that the backend also
 * acts on go through the system's own setters so that both stay in step, while the others are
 * written in place.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsSystem.h"

namespace Engine {

namespace {
// Null only when no world is current: PhysicsSystem::Current adds the system to a world that lacks
// it, so even a query can create it.
PhysicsSystem* Sys() { return PhysicsSystem::Current(); }
}  // namespace

bool Physics::Raycast(Vector3 o, Vector3 d, float maxDistance, int mask, QueryTriggerInteraction q) {
  auto* s = Sys();
  return s && s->Raycast(o, d, maxDistance, mask, q, nullptr);
}
bool Physics::Raycast(Vector3 o, Vector3 d, RaycastHit& hit, float maxDistance, int mask, QueryTriggerInteraction q) {
  // Cleared first, so a miss or a missing world leaves no values from an earlier query in the
  // caller's struct.
  hit = {};
  auto* s = Sys();
  return s && s->Raycast(o, d, maxDistance, mask, q, &hit);
}
std::vector<RaycastHit> Physics::RaycastAll(Vector3 o, Vector3 d, float maxDistance, int mask, QueryTriggerInteraction q) {
  auto* s = Sys();
  return s ? s->RaycastAll(o, d, maxDistance, mask, q) : std::vector<RaycastHit>{};
}
bool Physics::SphereCast(Vector3 o, float r, Vector3 d, RaycastHit& hit, float maxDistance, int mask,
                         QueryTriggerInteraction q) {
  hit = {};
  auto* s = Sys();
  return s && s->SphereCast(o, r, d, maxDistance, mask, q, &hit);
}
bool Physics::BoxCast(Vector3 c, Vector3 half, Vector3 d, RaycastHit& hit, Quaternion rot, float maxDistance, int mask,
                      QueryTriggerInteraction q) {
  hit = {};
  auto* s = Sys();
  return s && s->BoxCast(c, half, rot, d, maxDistance, mask, q, &hit);
}
std::vector<Collider*> Physics::OverlapSphere(Vector3 p, float r, int mask, QueryTriggerInteraction q) {
  auto* s = Sys();
  return s ? s->OverlapSphere(p, r, mask, q) : std::vector<Collider*>{};
}
std::vector<Collider*> Physics::OverlapBox(Vector3 c, Vector3 half, Quaternion rot, int mask, QueryTriggerInteraction q) {
  auto* s = Sys();
  return s ? s->OverlapBox(c, half, rot, mask, q) : std::vector<Collider*>{};
}
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (auto* s = Sys()) s->IgnoreCollision(a, b, ignore);
}
bool Physics::GetIgnoreCollision(Collider* a, Collider* b) {
  auto* s = Sys();
  return s && s->GetIgnoreCollision(a, b);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (auto* s = Sys()) s->SetLayersCollide(a, b, !ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  auto* s = Sys();
  return s && !s->settings().LayersCollide(a, b);
}
Vector3 Physics::gravity() {
  auto* s = Sys();
  return s ? s->settings().gravity : PhysicsSettings{}.gravity;
}
void Physics::SetGravity(Vector3 g) {
  if (auto* s = Sys()) {
    // Writing the setting alone would not reach the backend. ApplySettings hands the new gravity
    // to the backend's world and to the live bodies that use gravity.
    PhysicsSettings copy = s->settings();
    copy.gravity = g;
    s->ApplySettings(copy);
  }
}
Vector2 Physics::gravity2D() {
  auto* s = Sys();
  return s ? s->settings().gravity2D : PhysicsSettings{}.gravity2D;
}
void Physics::SetGravity2D(Vector2 g) {
  if (auto* s = Sys()) s->settings().gravity2D = g;
}
bool Physics::queriesHitTriggers() {
  auto* s = Sys();
  return s ? s->settings().queriesHitTriggers : true;
}
void Physics::SetQueriesHitTriggers(bool on) {
  if (auto* s = Sys()) s->settings().queriesHitTriggers = on;
}
void Physics::SyncTransforms() {
  // Queries sync transforms at most once a frame; this forced sync lets a later query see a move
  // made after that.
  if (auto* s = Sys()) s->SyncTransforms();
}
int Physics::NameToLayer(std::string_view name) {
  auto* s = Sys();
  return s ? s->settings().NameToLayer(name) : (name == "Default" ? 0 : -1);
}
int Physics::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // Layers 6 and 10 give 64 + 1024 = 1088. An unknown name comes back as -1, which must not be
    // used as a shift count, and the unsigned 1 keeps layer 31 well defined.
    if (l >= 0) mask |= int(1u << l);
  }
  return mask;
}

}  // namespace Engine
