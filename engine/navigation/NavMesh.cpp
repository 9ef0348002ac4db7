/*
 * Answers navigation queries by passing them to the surfaces of the current navigation system and
 * combining their answers. Nearest-point queries compare all surfaces, while path queries stop at
 * the first one that answers. The random helpers draw from the current world's generator and
 * therefore also need a world.
 */
#include "engine/navigation/NavMesh.h"

#include <cmath>

#include "engine/debug/DebugDrawSystem.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/scene/World.h"

namespace Engine {

namespace {
// Without a current system the list is empty, so callers need no separate null check.
std::vector<NavMeshSurface*> Meshes() {
  auto* sys = NavigationSystem::Current();
  return sys ? sys->Surfaces() : std::vector<NavMeshSurface*>{};
}
}  // namespace

bool NavMesh::HasData() { return !Meshes().empty(); }

bool NavMesh::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = {};
  if (!(areaMask & 1)) return false;  // every polygon is of the walkable area
  float best = 1e30f;
  for (NavMeshSurface* s : Meshes()) {
    Vector3 p;
    if (!s->data()->SamplePosition(source, maxDistance, p)) continue;
    float d = (p - source).magnitude();
    // Strictly less, so on equal distances the earlier surface is kept.
    if (d < best) {
      best = d;
      hit.position = p;
      hit.distance = d;
      hit.hit = true;
    }
  }
  return hit.hit;
}

bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
  path.corners.clear();
  path.status = NavMeshPathStatus::PathInvalid;
  if (!(areaMask & 1)) return false;
  for (NavMeshSurface* s : Meshes()) {
    bool partial = false;
    // A path stays on one surface, and the first surface to give one wins even if the path is
    // partial.
    if (!s->data()->CalculatePath(source, target, path.corners, partial)) continue;
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    if (World* w = World::Current(); w && DebugDrawSystem::IsOn(*w)) NavigationSystem::Of(*w).ShowPath(*w, path.corners);
    return true;
  }
  return false;
}

bool NavMesh::RandomPoint(Vector3& out) {
  World* w = World::Current();
  auto meshes = Meshes();
  if (!w || meshes.empty()) return false;
  // With a single surface no random number is spent on choosing it.
  NavMeshSurface* s = meshes[meshes.size() == 1 ? 0 : w->GetRandom().Range(0, int(meshes.size()))];
  return s->data()->RandomPoint(w->GetRandom(), out);
}

Vector3 NavMesh::FarthestPointInRandomDirection(Vector3 source, float maxRange, int maxIterations) {
  World* w = World::Current();
  Vector3 best = source;
  if (!w) return best;
  float bestDistance = 0;
  for (int i = 0; i < maxIterations; ++i) {
    float angle = w->GetRandom().Range(0.f, 360.f);
    if (angle >= 360.f) angle = 0;
    // Angle 0 looks along +z and 90 along +x, so the search stays horizontal.
    Vector3 dir = Quaternion::AngleAxis(angle, Vector3::up()) * Vector3::forward();
    NavMeshHit hit;
    // The sample lies within maxRange of a point that is itself maxRange away, so the result can
    // be up to twice maxRange from source. A miss still uses up an iteration.
    if (!SamplePosition(source + dir * maxRange, hit, maxRange)) continue;
    float d = (hit.position - source).magnitude();
    if (d > bestDistance) {
      bestDistance = d;
      best = hit.position;
    }
  }
  return best;
}

}  // namespace Engine
