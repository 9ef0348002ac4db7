#include "game/stage/GameBound.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Core {

ENGINE_REGISTER_CLASS(GameBound, "Core.GameBound");

void GameBound::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("boundType", boundType);
}

void GameBound::SetXPosAndYRot(float x, float angle, bool cantGoBack) {
  (void)cantGoBack;  // a placed bound is closed either way
  x_ = x;
  angle_ = angle;
  isActive_ = !(x == 0 && angle == 0);
  blocksPlayers_ = true;
  Engine::Vector3 p = transform()->position();
  transform()->SetPosition({x, p.y, p.z});
}

void GameBound::SetCollisionWithPlayers(bool block) { blocksPlayers_ = block; }

float GameBound::GetDistance(Engine::Vector3 p) const {
  if (!isActive_) return 1e9f;
  return boundType == BoundType::Left ? p.x - x_ : x_ - p.x;
}

}  // namespace Core
