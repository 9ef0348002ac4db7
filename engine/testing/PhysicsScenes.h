#pragma once
// Scene builders for physics and navigation tests and benchmarks: floors, walls, steps,
// ramps, trigger boxes, controllers, and a recorder of contact callbacks.
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"

namespace Engine::Testing {

inline constexpr int kFloorLayer = 8;

/// A solid box of `size` centred at `center`.
GameObject* MakeBlock(World& w, std::string name, Vector3 center, Vector3 size, int layer = kFloorLayer);
/// A flat floor of `size` (x by z) whose top is at y = 0.
GameObject* MakeFloor(World& w, Vector3 center = {}, Vector2 size = {40, 40}, int layer = kFloorLayer);
/// A ramp rising along +x by `angleDeg`, starting at x = `startX` on the floor.
GameObject* MakeRamp(World& w, float startX, float angleDeg, float length = 6, int layer = kFloorLayer);
/// A trigger box on `layer`.
BoxCollider* MakeTriggerBox(World& w, std::string name, Vector3 center, Vector3 size, int layer);
/// A capsule controller standing with its feet at `feet` (radius 0.5, height 2, centre (0, 1, 0)).
CharacterController* MakeController(World& w, std::string name, Vector3 feet, int layer = 9);

/// A stage-sized slice for benchmarks: a 120 x 12 floor with crates and walls, `players` and
/// `enemies` capsule controllers each with a body hitbox (layer 7 trigger), and attack
/// hitboxes (layer 6 triggers) until there are `triggers` trigger volumes in all.
struct BrawlStage {
  std::vector<CharacterController*> units;
  std::vector<BoxCollider*> triggers;
};
BrawlStage BuildBrawlStage(World& w, int players, int enemies, int triggers);

/// Records contact callbacks as "kind:other" lines ("enter:B", "stay:B", "exit:B",
/// "center:B", "cstay:B", "cexit:B", "hit:B").
class ContactRecorder : public Component {
 public:
  std::vector<std::string> events;
  std::vector<Collision> collisions;
  int Count(const std::string& e) const;
  void Clear() {
    events.clear();
    collisions.clear();
  }
  void OnTriggerEnter(Collider* c) override { events.push_back("enter:" + NameOf(c)); }
  void OnTriggerStay(Collider* c) override { events.push_back("stay:" + NameOf(c)); }
  void OnTriggerExit(Collider* c) override { events.push_back("exit:" + NameOf(c)); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("center:" + NameOf(c.collider));
    collisions.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { events.push_back("cstay:" + NameOf(c.collider)); }
  void OnCollisionExit(const Collision& c) override { events.push_back("cexit:" + NameOf(c.collider)); }
  void OnControllerColliderHit(const ControllerColliderHit& h) override {
    events.push_back("hit:" + NameOf(h.collider));
  }

 private:
  static std::string NameOf(const Collider* c);
};

}  // namespace Engine::Testing
