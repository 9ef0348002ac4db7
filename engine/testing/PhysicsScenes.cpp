#include "engine/testing/PhysicsScenes.h"

#include <algorithm>
#include <cmath>

namespace Engine::Testing {

GameObject* MakeBlock(World& w, std::string name, Vector3 center, Vector3 size, int layer) {
  GameObject* go = w.CreateGameObject(std::move(name));
  go->SetLayer(layer);
  go->transform()->SetPosition(center);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

GameObject* MakeFloor(World& w, Vector3 center, Vector2 size, int layer) {
  return MakeBlock(w, "Floor", center + Vector3(0, -0.5f, 0), {size.x, 1, size.y}, layer);
}

GameObject* MakeRamp(World& w, float startX, float angleDeg, float length, int layer) {
  float rad = angleDeg * 3.14159265f / 180.f;
  // A thin slab turned about z, its top surface starting at (startX, 0).
  float thick = 0.2f;
  Vector3 along(std::cos(rad), std::sin(rad), 0);
  Vector3 normal(-std::sin(rad), std::cos(rad), 0);
  Vector3 center = Vector3(startX, 0, 0) + along * (length * 0.5f) - normal * (thick * 0.5f);
  GameObject* go = MakeBlock(w, "Ramp", center, {length, thick, 6}, layer);
  go->transform()->SetRotation(Quaternion::Euler(0, 0, angleDeg));
  return go;
}

BoxCollider* MakeTriggerBox(World& w, std::string name, Vector3 center, Vector3 size, int layer) {
  GameObject* go = w.CreateGameObject(std::move(name));
  go->SetLayer(layer);
  go->transform()->SetPosition(center);
  auto* box = go->AddComponent<BoxCollider>();
  box->size = size;
  box->isTrigger = true;
  return box;
}

CharacterController* MakeController(World& w, std::string name, Vector3 feet, int layer) {
  GameObject* go = w.CreateGameObject(std::move(name));
  go->SetLayer(layer);
  go->transform()->SetPosition(feet + Vector3(0, 0.08f, 0));
  auto* cc = go->AddComponent<CharacterController>();
  cc->center = {0, 1, 0};
  cc->minMoveDistance = 0;
  return cc;
}

int ContactRecorder::Count(const std::string& e) const {
  return static_cast<int>(std::count(events.begin(), events.end(), e));
}

std::string ContactRecorder::NameOf(const Collider* c) {
  return c && c->gameObject() ? c->gameObject()->name() : std::string("null");
}

}  // namespace Engine::Testing
