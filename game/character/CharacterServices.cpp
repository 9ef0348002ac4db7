#include "game/character/CharacterServices.h"

#include "engine/math/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Core::Character {

bool IGameService::IsObjectVisibleForCamera(const Engine::Renderer& renderer, float extends) const {
  Engine::World* world = renderer.world();
  Engine::Camera* camera = world ? Engine::Camera::main(*world) : nullptr;
  if (!camera) return false;
  Engine::Bounds b = renderer.bounds();
  b.extents = b.extents * extends;
  return camera->IsVisible(b);
}

// Services without a mesh of their own answer from their nearest walkable point; only a
// point within the error counts, as the search may reach farther than asked.
bool IPathService::IsOnNavMesh(Engine::Vector3 p, float maxError) {
  const Engine::Vector3 flat{p.x, 0, p.z};
  Engine::Vector3 found;
  if (!NearestWalkable(flat, maxError, found)) return false;
  const float dx = found.x - flat.x, dz = found.z - flat.z;
  return dx * dx + dz * dz <= maxError * maxError;
}

}  // namespace Core::Character
