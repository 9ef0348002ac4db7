#pragma once
// Things placed on the stage map: a prop action that spawns one weighted choice (an item, a
// weapon or an enemy) when its prop is activated or destroyed, up to once per entry — as a ghoul
// coffin it waits for its obstacle to break and lets the enemy climb out — and a spawner that
// places its list once when the stage starts, freezing the characters among them.
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "game/combat/weapons/IItem.h"
#include "game/core/pools/IPoolable.h"
#include "game/stage/props/InteractiveBehaviour.h"

namespace Core {

class Obstacle;

class SpawnOn : public InteractiveAction {
 public:
  ENGINE_CLONEABLE(SpawnOn)
  static constexpr float GhoulCoffinDelay = 1.285f;

  struct Spawn {
    std::shared_ptr<PoolableSO> SpawnTarget;
    int Chance = 1;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("SpawnTarget", SpawnTarget);
      v.Field("Chance", Chance);
    }
  };

  std::vector<Spawn> possibleSpawns;
  bool spawnFromGround = false;
  Engine::Vector3 offset{0, 0.5f, -0.1f};
  bool isGhoulCoffin = false;

  bool used = false;
  int spawnedObjects = 0;

  void Use() override;
  using InteractiveAction::Use;
  /// The weighted choice; the last entry when every weight is 0.
  const Spawn* Choose() const;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SpawnNow(const Spawn& s);
  Engine::Routine DelayedSpawn(Spawn s);
  void OnObstacleDestroyed();
  Engine::Ref<Obstacle> hooked_;
  Engine::Callback<IItem*> hook_;
};

class SingleSpawnOnMap : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SingleSpawnOnMap)
  std::vector<std::shared_ptr<PoolableSO>> drops;
  bool forceIdleOnUnits = true;
  bool forceLeftOnUnits = true;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Core
