#pragma once
// Breakable scenery (crates, barrels, tombstones, coffins): hits take its hp; at 0 it breaks with
// its streamed effect, may drop one item of its list and release enemies, and disappears. A
// throwable one is pushed by hits. A ghoul coffin opens instead and lets its enemies climb out.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/weapons/IItem.h"
#include "game/core/pools/IPoolable.h"
#include "game/stage/StageSectionSO.h"

namespace Engine {
class Collider;
class GameObject;
class Material;
class SpriteRenderer;
}  // namespace Engine

namespace Core {

class AttackConfig;
class AttackDealer;
class EffectSO;

class Obstacle : public Engine::Component, public IItem {
 public:
  ENGINE_CLONEABLE(Obstacle)
  Obstacle() = default;
  /// Copies the fields, never the listeners of the original's events.
  Obstacle(const Obstacle& o);

  static constexpr float GroundY = 0.08f;
  static constexpr float GhoulCoffinDelay = 1.28f;

  struct EnemySpawnChance {
    float dropChance = 1;
    /// No spawn when it names no enemy.
    Stages::EnemySpawn spawn;
    /// The spawn's enemy, or none without a spawn.
    std::shared_ptr<Character::CharacterSO> Character() const { return spawn.enemy; }
    /// The spawn (none without one), and whether a fresh roll in [0, 1) is below `dropChance`.
    bool TryGetSpawn(const Stages::EnemySpawn*& outSpawn) const;
    void VisitFields(Engine::FieldVisitor& v);
  };

  // ---- scene values --------------------------------------------------------------------------
  int floorCollisionsLayer = 8;
  float floorRaycastMaxDistance = 0.4f;
  Engine::Vector3 floorRaycastOffset{0, 0.2f, 0};
  float HP = 1;
  float dropChance = 1;
  Engine::Vector3 relativeEffectPos{0, 1, 0};
  std::vector<std::shared_ptr<PoolableSO>> PossibleDrops;
  std::vector<EnemySpawnChance> enemyDrop;
  std::shared_ptr<EffectSO> effect;
  Engine::AssetReference addressableEffect;
  bool canBeThrown = false;
  bool placedOnGround = true;
  float gMultiplicator = 4;
  Engine::Ref<Engine::Animator> animator;
  std::string animatorStartTriggerName = "Start";
  bool isGhoulCoffin = false;
  Engine::Ref<Engine::GameObject> thisHitBoxInParent;

  // ---- state ---------------------------------------------------------------------------------
  bool hasSpeed = false;
  ConstantSpeedInstance speedInstance;
  Engine::Vector3 collisionVector{};
  std::shared_ptr<AttackConfig> attack;

  // ---- IItem ---------------------------------------------------------------------------------
  void SetEffectStrenght(float value) override;
  void SetEffectFrequency(float value) override;
  ItemEvent& onPickUp() override { return onPickUp_; }
  ItemEvent& onDrop() override { return onDrop_; }
  ItemEvent& onDestroy() override { return onDestroy_; }
  void SubscribeToItemManagerOnEneble() override;

  /// `HP` -= `dmg`, then the break check (`lookleft`: the obstacle stands left of the blow).
  void Damage(float dmg, bool lookleft);
  bool IsDestroyed() const { return HP <= 0; }
  /// A hit by `attackDealer`: push, damage now or after the attack's delay.
  void DestroyOnHit(AttackDealer* attackDealer);
  /// Breaks the obstacle when its hp is gone: drops, enemies, effect, off. Every later damage
  /// while it is still active runs it again, but the drops come once.
  virtual void TryDrop(bool lookLeft);
  bool IsGrounded() const;
  Engine::Material* mat() const;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnCollisionEnter(const Engine::Collision& c) override;
  /// The reaction to a collider entering the trigger; set pieces replace it.
  virtual void OnTriggerHandler(Engine::Collider* other);

 private:
  Engine::Routine DelayedDamage(float damage, float delay, bool lookLeft);
  Engine::Routine StopSpeed(float duration);
  Engine::Routine SpawnAfter(Stages::EnemySpawn spawn, float delay);
  void SpawnEnemy(const Stages::EnemySpawn& spawn);
  void Finish(bool lookLeft);
  Engine::Ref<Engine::SpriteRenderer> matRenderer_;
  ItemEvent onPickUp_, onDrop_, onDestroy_;
  Engine::AssetHandle<EffectSO> effect_;
  bool effectRequested_ = false;
  /// The break's drops and enemies have come: a broken obstacle still active (its effect still
  /// loading) is hit again without dropping again.
  bool dropped_ = false;
  bool finished_ = false;
};

}  // namespace Core
