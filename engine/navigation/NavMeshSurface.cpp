/*
 * Builds a surface's mesh either at once or through a job, and keeps the result in data_. Both
 * ways collect geometry on the calling thread and raise buildGeneration_, as disabling does; a
 * finished job installs its mesh only if the number it started with is still current. The
 * serialized fields of the build settings and of the obstacle are listed here too.
 */
#include "engine/navigation/NavMeshSurface.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/jobs/JobSystem.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/scene/World.h"

namespace Engine {

ENGINE_REGISTER_CLASS(NavMeshSurface, "NavMeshSurface");
ENGINE_REGISTER_CLASS(NavMeshObstacle, "NavMeshObstacle");

void NavMeshSurface::OnEnable() {
  if (World* w = world()) NavigationSystem::Of(*w).Add(this);
}

void NavMeshSurface::OnDisable() {
  // A build still running is dropped: a disabled surface installs nothing.
  ++buildGeneration_;
  // Cleared here because the dropped job returns before it would reset this, and IsBuilding()
  // would stay true.
  pendingBuild_ = 0;
  if (World* w = world())
    if (auto* s = w->GetSystem<NavigationSystem>()) s->Remove(this);
}

void NavMeshSurface::RemoveData() { data_.reset(); }

// A destroy request on a parent object counts as well, so the whole chain up to the root is
// checked.
bool NavMeshSurface::Doomed() const {
  if (IsDestroyRequested()) return true;
  for (Transform* t = transform(); t; t = t->parent())
    if (t->gameObject()->IsDestroyRequested()) return true;
  return false;
}

bool NavMeshSurface::BuildNavMesh() {
  World* w = world();
  if (!w) return false;
  ++buildGeneration_;  // a build still running on a worker is now stale
  pendingBuild_ = 0;
  // The old mesh is replaced even when the build yields none. No error string is passed, so Build
  // logs the reason itself.
  data_ = NavMeshData::Build(NavMeshGeometry::Collect(*w, settings), settings);
  return data_ != nullptr;
}

// Without a world, `done` is called with false before this returns. A build that is superseded, or
// whose surface is disabled or destroyed, does not call `done`.
void NavMeshSurface::BuildNavMeshAsync(std::function<void(bool)> done) {
  World* w = world();
  if (!w) {
    if (done) done(false);
    return;
  }
  // Two calls in a row take, say, 1 and 2; when the first job finishes it finds 2 and leaves the
  // surface alone.
  int generation = ++buildGeneration_;
  pendingBuild_ = generation;
  // Geometry is copied here on the main thread; the worker sees only that copy.
  NavMeshGeometry geometry = NavMeshGeometry::Collect(*w, settings);
  NavMeshBuildSettings s = settings;
  Ref<NavMeshSurface> self(this);
  struct Result {
    std::shared_ptr<NavMeshData> data;
    std::string error;
  };
  JobSystem::Of(*w).Run(
      [geometry = std::move(geometry), s] {
        Result r;
        r.data = NavMeshData::Build(geometry, s, &r.error);
        return r;
      },
      [self, generation, done = std::move(done)](Result r) {
        NavMeshSurface* surface = self.Get();
        if (!surface || surface->Doomed()) return;  // destroyed while building
        if (surface->buildGeneration_ != generation) return;  // superseded
        surface->pendingBuild_ = 0;
        if (!r.data && !r.error.empty()) Log::Warning("{}", r.error);
        // Installed before `done` runs, so the callback can already use data().
        surface->data_ = std::move(r.data);
        if (done) done(surface->data_ != nullptr);
      });
}

}  // namespace Engine

#include "engine/serialization/FieldVisitor.h"

namespace Engine {

void NavMeshBuildSettings::VisitFields(FieldVisitor& v) {
  v.Field("layerMask", layerMask);
  v.Field("agentRadius", agentRadius);
  v.Field("agentHeight", agentHeight);
  v.Field("agentClimb", agentClimb);
  v.Field("agentSlope", agentSlope);
  v.Field("cellSize", cellSize);
  v.Field("cellHeight", cellHeight);
  v.Field("minRegionArea", minRegionArea);
}

void NavMeshSurface::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("settings", settings);
}

void NavMeshObstacle::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("center", center);
  v.Field("size", size);
  v.Field("carving", carving);
}

}  // namespace Engine
