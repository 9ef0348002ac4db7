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
  /// Draws `corners` as a line strip in `color` for `seconds` of game time.
  void ShowTimedPath(const World& world, const std::vector<Vector3>& corners, Color color, float seconds);
  /// A vertical line through `point` for `seconds` of game time: green when an on-mesh test
  /// found the mesh there, red when not.
  void ShowMark(const World& world, Vector3 point, bool found, float seconds = 1);
  /// Outlines each surface's polygons and draws the shown paths and marks.
  void DrawDebug(DebugDraw& out) const override;
  /// Drops the marks and timed paths whose time is up.
  void PostFrame(World& world) override;

 private:
  std::vector<Ref<NavMeshSurface>> surfaces_;
  std::vector<std::vector<Vector3>> shownPaths_;
  long long shownFrame_ = -1;
  struct Mark {
    Vector3 point;
    bool found;
    double until;
  };
  std::vector<Mark> marks_;
  struct TimedPath {
    std::vector<Vector3> corners;
    Color color;
    double until;
  };
  std::vector<TimedPath> timedPaths_;
};

}  // namespace Engine
