#pragma once
// The navigation mesh of a stage: built from the floor colliders (at once or on a worker
// thread), replaced by each rebuild, queried through NavMesh.
#include <functional>
#include <memory>

#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/scene/Component.h"

namespace Engine {

class NavMeshSurface : public Component {
 public:
  ENGINE_CLONEABLE(NavMeshSurface)
  NavMeshSurface() = default;
  NavMeshSurface(const NavMeshSurface& o) : Component(o), settings(o.settings) {}

  NavMeshBuildSettings settings;
  void VisitFields(FieldVisitor& v) override;

  /// Builds now; false (and the old mesh removed) when nothing walkable was found.
  bool BuildNavMesh();
  /// Gathers the geometry now, builds it on a worker, and installs it on the main thread in
  /// a later frame, then calls `done(ok)`. A newer build supersedes one still running.
  void BuildNavMeshAsync(std::function<void(bool)> done = {});
  bool IsBuilding() const { return pendingBuild_ != 0; }
  void RemoveData();
  const std::shared_ptr<NavMeshData>& data() const { return data_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  bool Doomed() const;
  std::shared_ptr<NavMeshData> data_;
  int buildGeneration_ = 0;
  int pendingBuild_ = 0;
};

}  // namespace Engine
