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

}  // namespace Core::Character
