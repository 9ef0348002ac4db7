/*
 * Spawns items and characters from places on the map. `SpawnOn` picks one weighted entry per `Use`
 * and spawns it at once, or as a coffin once and after a delay, set off by its obstacle's
 * `onDestroy`. `SingleSpawnOnMap` fills the pools in `Awake`, spawns its whole list in `Start` and
 * then removes itself. Both reach the stage through the game manager service and spawn nothing
 * without it.
 */
#include "game/stage/props/MapSpawners.h"

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/core/pools/PoolManager.h"
#include "game/stage/CharacterReference.h"
#include "game/stage/GameManager.h"
#include "game/stage/props/Obstacle.h"

namespace Core {

ENGINE_REGISTER_CLASS(SpawnOn, "Core.SpawnOn");
ENGINE_REGISTER_CLASS(SingleSpawnOnMap, "Core.SingleSpawnOnMap");

namespace {
constexpr float GroundY = 0.08f;
// Null when no manager is registered near `c` or when the one found is another implementation, so
// callers check the result.
GameManager* ManagerNear(const Engine::Component* c) {
  return dynamic_cast<GameManager*>(Engine::ServiceRegistry::Find<IGameManager>(c));
}
}  // namespace

void SpawnOn::VisitFields(Engine::FieldVisitor& v) {
  InteractiveAction::VisitFields(v);
  v.Field("possibleSpawns", possibleSpawns);
  v.Field("spawnFromGround", spawnFromGround);
  v.Field("offset", offset);
  v.Field("isGhoulCoffin", isGhoulCoffin);
}

void SpawnOn::Awake() {
  InteractiveAction::Awake();
  if (!isGhoulCoffin) return;
  // Only a coffin listens to an obstacle, on its own object or above it. The hook is kept as a
  // member because removing it later needs the same callback.
  if (Obstacle* o = GetComponentInParent<Obstacle>(true)) {
    hooked_ = o;
    hook_ = Engine::Callback<IItem*>::Lambda(
        this, [self = Engine::Ref<SpawnOn>(this)](IItem*) {
          if (SpawnOn* s = self.Get()) s->OnObstacleDestroyed();
        },
        "SpawnOn");
    o->onDestroy().AddListener(hook_);
  }
}

// Takes the hook off an obstacle that outlives this action; after a break `hooked_` is already
// null and nothing is left to remove.
void SpawnOn::OnDestroy() {
  if (Obstacle* o = hooked_.Get()) o->onDestroy().RemoveListener(hook_);
}

void SpawnOn::OnObstacleDestroyed() {
  // Once: the hook goes with the first break.
  if (Obstacle* o = hooked_.Get()) o->onDestroy().RemoveListener(hook_);
  hooked_ = nullptr;
  Use();
}

// Each entry owns as many values of `r` as its `Chance`. With chances 1 and 3 the sum is 4: `r` 0
// gives the first entry, 1 to 3 the second. When all are 0, the running sum never exceeds `r` and
// the last entry is returned. The pointer leads into `possibleSpawns`, so it lasts only while that
// list is unchanged.
const SpawnOn::Spawn* SpawnOn::Choose() const {
  if (possibleSpawns.empty()) return nullptr;
  int sum = 0;
  for (const Spawn& s : possibleSpawns) sum += s.Chance;
  const int r = sum > 0 ? Engine::Random::Range(0, sum) : 0;
  int running = 0;
  for (const Spawn& s : possibleSpawns) {
    running += s.Chance;
    if (running > r) return &s;
  }
  Engine::Log::Warning("chance overflow, returning last");
  return &possibleSpawns.back();
}

void SpawnOn::Use() {
  // Caps the number of spawns at the number of entries, not one of each: three entries allow three
  // spawns, which may all be the same choice.
  if (possibleSpawns.empty() || spawnedObjects >= static_cast<int>(possibleSpawns.size())) return;
  const Spawn* chosen = Choose();
  if (!chosen) return;
  if (!isGhoulCoffin) {
    SpawnNow(*chosen);
    return;
  }
  // Set before the wait, so a second use during the delay can't start another spawn.
  if (used) return;
  used = true;
  StartRoutine(DelayedSpawn(*chosen));
}

void SpawnOn::SpawnNow(const Spawn& s) {
  GameManager* gm = ManagerNear(this);
  const Engine::Vector3 at = transform()->position() + offset;
  Engine::GameObject* go = nullptr;
  if (auto character = std::dynamic_pointer_cast<Character::CharacterSO>(s.SpawnTarget)) {
    CharacterSpawner* spawner = gm ? gm->Spawner() : nullptr;
    if (Character::Unit* u = spawner ? spawner->SpawnEnemy(character, at,
                                                           spawnFromGround ? Character::SpawnVariants::FromGround
                                                                           : Character::SpawnVariants::Default)
                                     : nullptr)
      go = u->gameObject();
  } else if (gm && s.SpawnTarget) {
    go = gm->Spawn(s.SpawnTarget.get(), at, Engine::Quaternion::identity());
  }
  if (!go) return;
  // The spawn keeps x and z of the offset, but its height becomes `GroundY`: a y of 0.58 ends at
  // 0.08. A unit is moved through its movement component instead of its transform.
  const Engine::Vector3 p = go->transform()->position();
  if (auto* u = go->GetComponent<Character::Unit>(); u && u->MyCharacterMovement())
    u->MyCharacterMovement()->TeleportTo({p.x, GroundY, p.z}, false);
  else
    go->transform()->SetPosition({p.x, GroundY, p.z});
  // Reached only after a successful spawn, so a failed one doesn't use up the limit.
  ++spawnedObjects;
}

// Takes its entry by value, to hold its own copy across the wait. Position and manager are read
// afterwards, so a coffin that moved spawns where it is then. Only characters come out; any other
// target ends the routine quietly.
Engine::Routine SpawnOn::DelayedSpawn(Spawn s) {
  co_await Engine::WaitForSeconds(GhoulCoffinDelay);
  auto character = std::dynamic_pointer_cast<Character::CharacterSO>(s.SpawnTarget);
  GameManager* gm = ManagerNear(this);
  if (!character || !gm || !gm->Spawner()) co_return;
  gm->Spawner()->SpawnEnemy(character, transform()->position() + offset,
                            spawnFromGround ? Character::SpawnVariants::FromGround : Character::SpawnVariants::Instant);
}

// ---- single spawn on the map ------------------------------------------------------------------

void SingleSpawnOnMap::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("drops", drops);
  v.Field("forceIdleOnUnits", forceIdleOnUnits);
  v.Field("forceLeftOnUnits", forceLeftOnUnits);
}

// Pools are made ready here so that `Start` can draw from them.
void SingleSpawnOnMap::Awake() {
  PoolManager* pools = PoolManager::Instance();
  if (!pools) return;
  for (const auto& d : drops) {
    if (!d) continue;
    // A character's template is built on demand: a pool made before it has nothing to copy.
    if (auto* character = dynamic_cast<Character::CharacterSO*>(d.get()))
      Stages::CharacterReference::Ensure(*world(), *character);
    // Gives every entry its own copy: a list of A, A, B creates a pool of one for A, expands it by
    // one, then creates one for B.
    if (pools->PoolExists(d.get()))
      pools->ExpandItemPool(d.get(), 1);
    else
      pools->CreateItemPool(d.get(), 1, false);
  }
}

void SingleSpawnOnMap::Start() {
  GameManager* gm = ManagerNear(this);
  if (gm)
    for (const auto& d : drops) {
      if (!d) continue;
      Engine::GameObject* go = gm->Spawn(d.get(), transform()->position(), Engine::Quaternion::identity());
      auto* u = go ? go->GetComponent<Character::Unit>() : nullptr;
      // Items and weapons are done once placed; the freezing below is for units.
      if (!u) continue;
      if (forceIdleOnUnits)
        if (Engine::Animator* a = u->MyAnimator()) {
          a->CrossFadeInFixedTime("InstantSpawn", 0);
          // The spawn's reset, still queued, picks its state by spawn variant: this keeps the
          // figure on the pose instead of walking it in.
          if (auto* bridge = u->Animator()) bridge->ForceSpawnVariant(Character::SpawnVariants::Instant);
        }
      if (forceLeftOnUnits)
        if (auto* m = u->MyCharacterMovement()) m->ForceFlipToLeft();
      // With its controller off, the unit stays where it was placed.
      if (auto* c = u->MyController()) c->SetEnabled(false);
      u->IsIntroCharacter = true;
    }
  // Its work is done after one pass, and it goes even when no manager was found.
  world()->Destroy(gameObject());
}

}  // namespace Core
