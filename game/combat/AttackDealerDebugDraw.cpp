#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"

namespace Core {

void AttackDealer::DrawDebug(Engine::DebugDraw& out) const {
  auto* box = AttackCollider.Get();
  if (!box || !ColliderOn() || !box->gameObject()->activeInHierarchy()) return;
  const Engine::Transform& t = *box->gameObject()->transform();
  const Engine::ColliderShape shape = box->Describe();
  const Engine::Vector3 scale = t.lossyScale();
  const Engine::Vector3 half{std::abs(shape.size.x * scale.x) * 0.5f, std::abs(shape.size.y * scale.y) * 0.5f,
                             std::abs(shape.size.z * scale.z) * 0.5f};
  const Engine::Vector3 center = t.TransformPoint(shape.center);
  out.Box(center, half, t.rotation(), Engine::DebugColors::Hitbox);
  out.Text(center + Engine::Vector3{0, half.y, 0}, attackConfig ? attackConfig->name() : "no attack",
           Engine::DebugColors::Hitbox);
}

}  // namespace Core
