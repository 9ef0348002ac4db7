/*
 * Runs a breakable obstacle from hit to removal. A hit can throw it and takes HP, at once or
 * through `DelayedDamage`; each loss of HP ends in `TryDrop`, which does nothing until HP reaches
 * 0. It then makes the drops and enemies once, requests the break effect and leaves the removal to
 * `Finish`. `attack` remembers the latest hit so that spawned units can be given it. Motion works
 * as a loop of its own: `Update` moves the obstacle while `hasSpeed` is set, and `StopSpeed`
 * clears it on the ground.
 */
#include "game/stage/props/Obstacle.h"

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterSO.h"
#include "game/character/Unit.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/Border.h"
#include "game/combat/CombatServices.h"
#include "game/combat/CoreModule.h"
#include "game/combat/MotionModules.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/EffectSO.h"
#include "game/stage/CharacterReference.h"
#include "game/stage/GameManager.h"

namespace Core {

ENGINE_REGISTER_CLASS(Obstacle, "Core.Obstacle");

// Copies the authored values, with HP as it stands now, so a copy of a damaged obstacle starts
// damaged. Motion, effect handle and listeners are not taken over. A new authored field belongs
// here and in `VisitFields`.
Obstacle::Obstacle(const Obstacle& o)
    : Engine::Component(o),
      floorCollisionsLayer(o.floorCollisionsLayer),
      floorRaycastMaxDistance(o.floorRaycastMaxDistance),
      floorRaycastOffset(o.floorRaycastOffset),
      HP(o.HP),
      dropChance(o.dropChance),
      relativeEffectPos(o.relativeEffectPos),
      PossibleDrops(o.PossibleDrops),
      enemyDrop(o.enemyDrop),
      effect(o.effect),
      addressableEffect(o.addressableEffect),
      canBeThrown(o.canBeThrown),
      placedOnGround(o.placedOnGround),
      gMultiplicator(o.gMultiplicator),
      animator(o.animator),
      animatorStartTriggerName(o.animatorStartTriggerName),
      isGhoulCoffin(o.isGhoulCoffin),
      thisHitBoxInParent(o.thisHitBoxInParent) {}

void Obstacle::EnemySpawnChance::VisitFields(Engine::FieldVisitor& v) {
  v.Field("dropChance", dropChance);
  v.Field("spawn", spawn);
}

// The roll and the entry are separate results: the call can return true with a null `outSpawn`
// when no enemy is set, so callers test both. The pointer leads into this entry.
bool Obstacle::EnemySpawnChance::TryGetSpawn(const Stages::EnemySpawn*& outSpawn) const {
  outSpawn = spawn.enemy ? &spawn : nullptr;
  return Engine::Random::Fraction() < dropChance;
}

void Obstacle::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("floorCollisionsLayer", floorCollisionsLayer);
  v.Field("floorRaycastMaxDistance", floorRaycastMaxDistance);
  v.Field("floorRaycastOffset", floorRaycastOffset);
  v.Field("HP", HP);
  v.Field("dropChance", dropChance);
  v.Field("relativeEffectPos", relativeEffectPos);
  v.Field("PossibleDrops", PossibleDrops);
  v.Field("enemyDrop", enemyDrop);
  v.Field("effect", effect);
  v.Field("addressableEffect", addressableEffect);
  v.Field("canBeThrown", canBeThrown);
  v.Field("placedOnGround", placedOnGround);
  v.Field("gMultiplicator", gMultiplicator);
  v.Field("animator", animator);
  v.Field("animatorStartTriggerName", animatorStartTriggerName);
  v.Field("isGhoulCoffin", isGhoulCoffin);
  v.Field("thisHitBoxInParent", thisHitBoxInParent);
}

void Obstacle::Awake() {
  PoolManager* pools = PoolManager::Instance();
  if (pools) {
    // Counts how often each enemy is listed, so that its pool is created once at the right size:
    // A, A, B gives two of A and one of B.
    std::vector<std::pair<Character::CharacterSO*, int>> counts;
    for (const auto& e : enemyDrop) {
      Character::CharacterSO* enemy = e.Character().get();
      if (!enemy) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [enemy](const auto& c) { return c.first == enemy; });
      if (it == counts.end())
        counts.emplace_back(enemy, 1);
      else
        ++it->second;
    }
    // The enemy's template is built on demand: a pool made before it has nothing to copy.
    for (const auto& [enemy, count] : counts) {
      Stages::CharacterReference::Ensure(*world(), *enemy);
      pools->CreateItemPool(enemy, count, true);
    }
  }
  matRenderer_ = GetComponentInChildren<Engine::SpriteRenderer>(true);
  if (pools)
    for (const auto& drop : PossibleDrops) {
      if (!drop) continue;
      // Another obstacle or spawner may have made this pool already; it then grows by one for this
      // drop.
      if (pools->PoolExists(drop.get()))
        pools->ExpandItemPool(drop.get(), 1);
      else
        pools->CreateItemPool(drop.get(), 1, false);
    }
  const Engine::Vector3 p = transform()->position();
  transform()->SetPosition({p.x, GroundY, p.z});
}

void Obstacle::OnEnable() { SubscribeToItemManagerOnEneble(); }

void Obstacle::SubscribeToItemManagerOnEneble() {
  if (auto* items = Engine::ServiceRegistry::Find<IItemManagerService>(this)) items->Subscribe(this);
}

Engine::Material* Obstacle::mat() const {
  auto* r = matRenderer_.Get();
  return r ? r->material() : nullptr;
}
void Obstacle::SetEffectStrenght(float value) {
  if (auto* m = mat()) m->SetFloat("_Strenght", value);
}
void Obstacle::SetEffectFrequency(float value) {
  if (auto* m = mat()) m->SetFloat("_Frequency", value);
}

void Obstacle::OnTriggerEnter(Engine::Collider* other) { OnTriggerHandler(other); }

void Obstacle::OnTriggerHandler(Engine::Collider* other) {
  if (!other) return;
  auto* dealer = other->gameObject()->GetComponent<AttackDealer>();
  // Borders are dealers too, so they are ruled out here; otherwise an active one would damage the
  // obstacle.
  if (dealer && !dynamic_cast<Border*>(dealer) && dealer->Active() && !dealer->IsGrappling()) {
    DestroyOnHit(dealer);
  } else if (other->gameObject()->tag() == "BorderTrigger") {
    // Only noted for the next moving frame, where it goes into the velocity update.
    collisionVector = other->transform()->position() - transform()->position();
  }
}

void Obstacle::OnCollisionEnter(const Engine::Collision& c) {
  if (!c.contacts.empty()) collisionVector = c.contacts.front().point - transform()->position();
}

// Despite its name it only breaks the obstacle when HP runs out. Without a config or core module
// the damage is 0, though a throwback is still applied if there is one.
void Obstacle::DestroyOnHit(AttackDealer* attackDealer) {
  if (!attackDealer) return;
  // Stored before any drop, because `TryDrop` and `SpawnEnemy` hand it to the units they spawn.
  attack = attackDealer->AttackConfig();
  const AttackConfig* config = attack.get();
  Throwback* push = nullptr;
  if (canBeThrown && config && config->TryGetModule(push)) {
    hasSpeed = true;
    speedInstance = push->GetSpeedInstance(attackDealer->transform()->position(), transform()->position(),
                                           Engine::Vector3{1, 0, 0}, false);
    StartRoutine(StopSpeed(1));
    if (auto* rb = GetComponent<Engine::Rigidbody>()) rb->isKinematic = false;
  }
  const Attacks::CoreModule* core = config ? config->CoreModule() : nullptr;
  const float damage = core ? core->damage : 0;
  // True when the attacker stands to the right: an obstacle at x 2 hit from x 5 gives true.
  const bool lookLeft = transform()->position().x < attackDealer->transform()->position().x;
  if (core && core->damageDelay != 0) {
    StartRoutine(DelayedDamage(damage, core->damageDelay, lookLeft));
  } else {
    HP -= damage;
    TryDrop(lookLeft);
  }
}

// Records no attack, so units spawned by this damage get the one from the last hit, if there was
// any.
void Obstacle::Damage(float dmg, bool lookleft) {
  HP -= dmg;
  TryDrop(lookleft);
}

Engine::Routine Obstacle::DelayedDamage(float damage, float delay, bool lookLeft) {
  co_await Engine::WaitForSeconds(delay);
  // An obstacle marked `placedOnGround` breaks only once it is down, so a thrown one doesn't drop
  // its contents in mid-air.
  if (placedOnGround)
    while (!IsGrounded()) co_await Engine::NextFrame();
  // If it is still moving, the flight decides the side instead of the attacker: a vx of -4 gives
  // true.
  if (hasSpeed) lookLeft = speedInstance.velocity.x < 0;
  HP -= damage;
  TryDrop(lookLeft);
}

// The motion lasts at least `duration` and then until the ground is found.
Engine::Routine Obstacle::StopSpeed(float duration) {
  co_await Engine::WaitForSeconds(duration);
  while (!IsGrounded()) co_await Engine::NextFrame();
  hasSpeed = false;
}

// A ray of fixed length from the offset start point, on layer 8 only. It changes no state, so the
// routines and `Update` can all call it in the same frame.
bool Obstacle::IsGrounded() const {
  Engine::RaycastHit hit;
  return Engine::Physics::Raycast(transform()->position() + floorRaycastOffset, {0, -1, 0}, hit, 0.4f, 1 << 8);
}

void Obstacle::Update() {
  if (!hasSpeed) return;
  const bool grounded = IsGrounded();
  const float dt = Engine::Time::deltaTime();
  speedInstance.UpdateVelocity(gMultiplicator * Engine::Physics::gravity().y, grounded, dt, collisionVector,
                               transform()->position(), false);
  transform()->SetPosition(transform()->position() + speedInstance.velocity * dt);
  // Used up after one moving frame, so an old contact doesn't keep acting on the velocity.
  collisionVector = {};
}

// May be called again after the break, for example by a second hit while the effect loads:
// `dropped_` keeps the drops to one round and `finished_` the removal to one.
void Obstacle::TryDrop(bool lookLeft) {
  if (HP > 0) return;
  if (!dropped_) {
    dropped_ = true;
    auto* gm = Engine::ServiceRegistry::Find<IGameManager>(this);
    auto* manager = dynamic_cast<GameManager*>(gm);
    // One roll decides whether anything drops, a second picks a single entry with equal odds. A
    // null entry that is picked drops nothing.
    if (Engine::Random::Fraction() < dropChance && !PossibleDrops.empty() && manager) {
      const auto& drop = PossibleDrops[static_cast<size_t>(
          Engine::Random::Range(0, static_cast<int>(PossibleDrops.size())))];
      if (Engine::GameObject* go = drop ? manager->Spawn(drop.get(), transform()->position(), {}) : nullptr)
        if (auto* unit = go->GetComponent<Character::Unit>()) {
          // The unit appears where the blow has just landed, so it gets a moment of immunity and
          // the breaking attack as its last one.
          unit->SetImmune(0.1f);
          unit->SaveLastAttack(attack);
        }
    }
    if (!enemyDrop.empty()) {
      if (isGhoulCoffin)
        if (Engine::Animator* a = animator.Get()) a->SetTrigger(animatorStartTriggerName);
      const int players = manager ? manager->PlayerCount() : 0;
      // Unlike the drops above, every entry rolls for itself, so several enemies can come out of
      // one obstacle. An entry for at least 2 players is skipped with 1, and without a manager the
      // count is 0.
      for (const auto& e : enemyDrop) {
        const Stages::EnemySpawn* spawn = nullptr;
        if (!e.TryGetSpawn(spawn) || !spawn || players < spawn->minNumberOfPlayers) continue;
        if (isGhoulCoffin)
          StartRoutine(SpawnAfter(*spawn, GhoulCoffinDelay));
        else
          SpawnEnemy(*spawn);
      }
    }
  }
  if (finished_) return;
  // The break effect streams in: the obstacle goes once it is there (or failed).
  Engine::Ref<Obstacle> self(this);
  // Holds a checked reference, as the obstacle may be gone when the load ends.
  auto later = [self, lookLeft](const Engine::AssetHandle<EffectSO>&) {
    if (Obstacle* o = self.Get()) o->Finish(lookLeft);
  };
  if (!addressableEffect.RuntimeKeyIsValid()) {
    Finish(lookLeft);
  } else if (!effectRequested_) {
    effectRequested_ = true;
    effect_ = Engine::AssetStreamer::Of(*world()).LoadAssetAsync<EffectSO>(addressableEffect);
    // While the load runs, further calls add no callback: this one finishes the obstacle, with the
    // side of the call that requested the effect.
    effect_.Completed(later);
  } else if (effect_.IsDone()) {
    Finish(lookLeft);
  }
}

// The effect is optional: with no key or a failed load the result is empty and the obstacle goes
// without it. Listeners are called before anything is switched off, so a `SpawnOn` hooked to it
// can still start its delayed spawn.
void Obstacle::Finish(bool lookLeft) {
  if (finished_) return;
  finished_ = true;
  if (auto fx = effect_.Result())
    CombatServices::SpawnEffect(this, transform()->position() + relativeEffectPos, fx, lookLeft);
  onDestroy_.Invoke(this);
  // A coffin keeps its object active and loses only this component and its hit box, because its
  // delayed enemies have yet to come out. Other obstacles disappear whole.
  if (isGhoulCoffin) {
    SetEnabled(false);
    if (Engine::GameObject* box = thisHitBoxInParent.Get()) box->SetActive(false);
  } else {
    gameObject()->SetActive(false);
  }
}

// Takes the spawn by value so that the routine has its own copy during the wait.
Engine::Routine Obstacle::SpawnAfter(Stages::EnemySpawn spawn, float delay) {
  co_await Engine::WaitForSeconds(delay);
  SpawnEnemy(spawn);
}

void Obstacle::SpawnEnemy(const Stages::EnemySpawn& spawn) {
  auto* manager = dynamic_cast<GameManager*>(Engine::ServiceRegistry::Find<IGameManager>(this));
  if (!manager) return;
  // `spawnPoint` is relative to the obstacle: at (4, 0.08, 1) a point of (1, 0, 0) spawns the
  // enemy at (5, 0.08, 1).
  Engine::GameObject* go = manager->Spawn(spawn.enemy.get(), transform()->position() + spawn.spawnPoint, {});
  auto* unit = go ? go->GetComponent<Character::Unit>() : nullptr;
  if (!unit) return;
  // The variant comes from the entry and is set right after the spawn, on units that have an
  // animator bridge.
  if (auto* bridge = unit->Animator()) bridge->SpawnVariant = spawn.spawnVariant;
  unit->SetImmune(0.1f);
  unit->SaveLastAttack(attack);
}

}  // namespace Core
