#pragma once
// The navigation surfaces of one World, for the NavMesh queries.
#include <vector>

#include "engine/debug/DebugDraw.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class World;
class NavMeshSurface;

class NavigationSystem : public WorldSystem, public DebugDrawSource {
 public:
  static NavigationSystem& Of(World& world);
  static NavigationSystem* Current();
  void Add(NavMeshSurface* s);
  void Remove(NavMeshSurface* s);
  /// Enabled surfaces with a built mesh.
  std::vector<NavMeshSurface*> Surfaces() const;

  /// Keeps a path found while the debug view is on; the paths of the latest frame that found
  /// any are shown until another frame finds some.
  void ShowPath(const World& world, const std::vector<Vector3>& corners);
  /// Outlines each surface's polygons and draws the shown paths.
  void DrawDebug(DebugDraw& out) const override;

 private:
  std::vector<Ref<NavMeshSurface>> surfaces_;
  std::vector<std::vector<Vector3>> shownPaths_;
  long long shownFrame_ = -1;
};

}  // namespace Engine
