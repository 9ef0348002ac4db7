/*
 * Builds physics scenes out of a few primitives: floors and ramps are blocks with worked-out
 * centres, and the brawl stage combines floor, walls, crates, controllers and trigger boxes.
 * Attack boxes are added last because they are shared out among the units made before them. The
 * recorder helpers at the end count logged events and name colliders.
 */
#include "engine/testing/PhysicsScenes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace Engine::Testing {

GameObject* MakeBlock(World& w, std::string name, Vector3 center, Vector3 size, int layer) {
  GameObject* go = w.CreateGameObject(std::move(name));
  go->SetLayer(layer);
  go->transform()->SetPosition(center);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

GameObject* MakeFloor(World& w, Vector3 center, Vector2 size, int layer) {
  // The slab is 1 thick, so lowering its centre by 0.5 puts the top surface at `center.y`.
  return MakeBlock(w, "Floor", center + Vector3(0, -0.5f, 0), {size.x, 1, size.y}, layer);
}

GameObject* MakeRamp(World& w, float startX, float angleDeg, float length, int layer) {
  float rad = angleDeg * 3.14159265f / 180.f;
  // A thin slab turned about z, its top surface starting at (startX, 0).
  float thick = 0.2f;
  Vector3 along(std::cos(rad), std::sin(rad), 0);
  Vector3 normal(-std::sin(rad), std::cos(rad), 0);
  // Goes half the length up the slope, then half the thickness down into the slab. For startX 0,
  // 30 degrees and length 6 that is (2.598, 1.5) - (-0.05, 0.087) = (2.648, 1.413).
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

BrawlStage BuildBrawlStage(World& w, int players, int enemies, int triggers) {
  BrawlStage st;
  MakeFloor(w, {60, 0, 0}, {120, 12});
  // The floor covers z from -6 to 6; walls 1 thick at z = 6.5 and -6.5 have their inner faces
  // exactly on its edges.
  MakeBlock(w, "Back wall", {60, 2, 6.5f}, {120, 4, 1});
  MakeBlock(w, "Front wall", {60, 2, -6.5f}, {120, 4, 1});
  // Crates stand every 6 units from x = 5 to x = 119, with z cycling through -3, 0 and 3.
  for (int i = 0; i < 20; ++i) MakeBlock(w, "Crate", {5.f + i * 6.f, 0.5f, (i % 3 - 1) * 3.f}, {1, 1, 1});
  // The fixed seed gives the same positions for the same number of units, which keeps runs
  // comparable.
  Rng rng(7);
  for (int i = 0; i < players + enemies; ++i) {
    bool player = i < players;
    Vector3 at{rng.Range(1.f, 119.f), 0, rng.Range(-5.f, 5.f)};
    auto* cc = MakeController(w, player ? "Player" : "Enemy", at, player ? 9 : 10);
    st.units.push_back(cc);
    GameObject* hitbox = w.CreateGameObject("Hitbox", cc->transform());
    hitbox->SetLayer(7);
    hitbox->transform()->SetLocalPosition({0, 1, 0});
    auto* box = hitbox->AddComponent<BoxCollider>();
    box->size = {0.8f, 1.8f, 0.6f};
    box->isTrigger = true;
    st.triggers.push_back(box);
  }
  // Body hitboxes already count towards `triggers`. With 5 units and 12 triggers, 7 attack boxes
  // follow, on units 0 to 4 and then 0 and 1; with 3 triggers none are added and the 5 hitboxes
  // stay.
  for (size_t i = 0; st.triggers.size() < size_t(triggers); ++i) {
    CharacterController* owner = st.units[i % st.units.size()];
    GameObject* attack = w.CreateGameObject("Attack", owner->transform());
    attack->SetLayer(6);
    attack->transform()->SetLocalPosition({0.8f, 1, 0});
    auto* box = attack->AddComponent<BoxCollider>();
    box->size = {0.8f, 0.6f, 0.6f};
    box->isTrigger = true;
    st.triggers.push_back(box);
  }
  return st;
}

int ContactRecorder::Count(const std::string& e) const {
  return static_cast<int>(std::count(events.begin(), events.end(), e));
}

// A null collider, or one without a game object, is named "null", so its callback still leaves a
// line in the log.
std::string ContactRecorder::NameOf(const Collider* c) {
  return c && c->gameObject() ? c->gameObject()->name() : std::string("null");
}

}  // namespace Engine::Testing
