#pragma once
// The navigation surfaces of one World, for the NavMesh queries.
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class World;
class NavMeshSurface;

class NavigationSystem : public WorldSystem {
 public:
  static NavigationSystem& Of(World& world);
  static NavigationSystem* Current();
  void Add(NavMeshSurface* s);
  void Remove(NavMeshSurface* s);
  /// Enabled surfaces with a built mesh.
  std::vector<NavMeshSurface*> Surfaces() const;

 private:
  std::vector<Ref<NavMeshSurface>> surfaces_;
};

}  // namespace Engine
