/*
 * Draws an active hitbox with its attack's name for debugging, using the same collider state that
 * decides whether it can strike.
 */
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/scene/GameObject.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"

namespace Core {

void AttackDealer::DrawDebug(Engine::DebugDraw& out) const {
  auto* box = AttackCollider.Get();
  // An enabled box on an inactive object is skipped too, so what is drawn matches the live
  // volumes.
  if (!box || !ColliderOn() || !box->gameObject()->activeInHierarchy()) return;
  Engine::DrawCollider(*box, out, Engine::DebugColors::Hitbox);
  // The attack's name sits on top of the box.
  const Engine::Bounds b = box->bounds();
  out.Text(b.center + Engine::Vector3{0, b.extents.y, 0}, attackConfig ? attackConfig->name() : "no attack",
           Engine::DebugColors::Hitbox);
}

}  // namespace Core
