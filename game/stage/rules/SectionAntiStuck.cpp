/*
 * Each frame runs a chain of tests, and a failed one moves the deadline in currentCooldown ahead
 * again, so that only an unbroken run of passing frames reaches it. The tests need a living
 * player, no blocked player controller, no enemy on camera and no enemy that moved. Movement is
 * judged against positions kept in enemiesInfo, which has to be matched to the spawner's enemies
 * before it is read. Once the deadline has passed, the listed enemies are made to die.
 */
#include "game/stage/rules/SectionAntiStuck.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/StageServices.h"

namespace Ombrak {

using Core::Character::Unit;

ENGINE_REGISTER_CLASS(SectionAntiStuck, "Ombrak.SectionAntiStuck");

void SectionAntiStuck::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("baseCooldown", baseCooldown);
}

// Stores a point in time, not a countdown: at game time 12 with a cooldown of 3 the deadline is
// 15.
void SectionAntiStuck::ResetCooldown() { currentCooldown = Engine::Time::time() + baseCooldown; }

void SectionAntiStuck::Start() {
  Active = true;
  ResetCooldown();
  auto* gm = Engine::ServiceRegistry::Find<Core::IGameManager>(this);
  if (Core::CharacterSpawner* spawner = gm ? gm->Spawner() : nullptr) players = spawner->PlayersList();
}

std::vector<Unit*> SectionAntiStuck::Enemies() const {
  auto* gm = Engine::ServiceRegistry::Find<Core::IGameManager>(this);
  Core::CharacterSpawner* spawner = gm ? gm->Spawner() : nullptr;
  return spawner ? spawner->Enemies() : std::vector<Unit*>{};
}

void SectionAntiStuck::Update() {
  if (!Active) return;
  // A player gone from the world (destroyed) is not counted as one.
  const bool anyPlayer = players && std::any_of(players->begin(), players->end(), [](auto& r) { return r.Get(); });
  // anyPlayer is tested first because players stays null when no spawner was found at start.
  if (!anyPlayer || std::any_of(players->begin(), players->end(), [](auto& r) {
        const Unit* p = r.Get();
        return p && p->MyController() && p->MyController()->ControllerBlocked();
      })) {
    ResetCooldown();
    return;
  }
  const std::vector<Unit*> enemies = Enemies();
  // With no enemies this begins as true, so an empty list keeps postponing the deadline.
  bool visible = enemies.empty();
  for (Unit* e : enemies) {
    if (!e) {
      Engine::Log::ErrorOn(this, "item was null");
      continue;
    }
    if (const Core::Character::CharacterVisual* v = e->MyCharacterVisual(); v && v->IsVisibleRendererInCamera(0.5f)) visible = true;
  }
  if (visible) {
    ResetCooldown();
    return;
  }
  Synchronise(enemies);
  bool moving = enemiesInfo.empty();
  for (AntiStuckInfo& info : enemiesInfo) {
    Unit* u = info.Unit.Get();
    if (!u) {
      Engine::Log::ErrorOn(this, "item was null");
      continue;
    }
    // Distance from the origin only: a unit circling the origin counts as standing.
    if (u->transform()->position().sqrMagnitude() != info.PreviousFramePosition.sqrMagnitude()) moving = true;
  }
  // Positions are stored only after all comparisons and before the early return below. Frames that
  // returned earlier skip this, so the first comparison after an enemy leaves the picture can
  // still see old movement and restart the wait.
  for (AntiStuckInfo& info : enemiesInfo)
    if (Unit* u = info.Unit.Get()) info.PreviousFramePosition = u->transform()->position();
  if (moving) {
    ResetCooldown();
    return;
  }
  if (Engine::Time::time() > currentCooldown) Perform(enemies);
}

// Known units keep their stored position. A new one starts at its present position and so counts
// as standing in its first comparison.
void SectionAntiStuck::Synchronise(const std::vector<Unit*>& enemies) {
  if (enemies.empty()) {
    enemiesInfo.clear();
    return;
  }
  auto inSet = [&](const AntiStuckInfo& i) {
    return std::find(enemies.begin(), enemies.end(), i.Unit.Get()) != enemies.end();
  };
  if (enemiesInfo.size() != enemies.size()) {
    // Walks backwards so that erasing an entry does not shift those still to be checked.
    for (size_t k = enemiesInfo.size(); k-- > 0;)
      if (!inSet(enemiesInfo[k])) enemiesInfo.erase(enemiesInfo.begin() + static_cast<std::ptrdiff_t>(k));
  }
  if (enemiesInfo.size() < enemies.size()) {
    for (Unit* e : enemies) {
      if (!e) {
        Engine::Log::ErrorOn(this, "Null in spawner enemies list");
        continue;
      }
      if (std::none_of(enemiesInfo.begin(), enemiesInfo.end(), [e](const AntiStuckInfo& i) { return i.Unit.Get() == e; }))
        enemiesInfo.push_back({Engine::Ref<Unit>(e), e->transform()->position()});
    }
  }
  std::erase_if(enemiesInfo, [](const AntiStuckInfo& i) { return !i.Unit.Get(); });
}

void SectionAntiStuck::Perform(const std::vector<Unit*>& enemies) {
  Engine::Log::ErrorOn(this, "ANTI STUCK");
  // References instead of raw pointers: an enemy destroyed by an earlier death in this loop reads
  // as null and is skipped.
  std::vector<Engine::Ref<Unit>> copy(enemies.begin(), enemies.end());
  for (auto& ref : copy) {
    Unit* e = ref.Get();
    if (!e) {
      Engine::Log::ErrorOn(this, "item was null");
      continue;
    }
    Engine::Log::ErrorOn(this, "STUCK ENEMY: {}", e->gameObject()->name());
    e->QuickStartDying();
  }
  // Gives the dying enemies a full cooldown before the rule can fire again.
  ResetCooldown();
}

}  // namespace Ombrak
