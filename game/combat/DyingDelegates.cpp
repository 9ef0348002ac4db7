/*
 * Carries out what follows a death: lives, game over and team rosters for players, kill credit and
 * points for enemies, and later the removal of the body. Each handler takes the unit from its
 * DyingHandler and finds the level's services through the registry, skipping the steps whose
 * service is absent. Death and decommission are separate steps: the Die functions leave the object
 * in place, the decommission functions destroy a player or pass an enemy to the pool.
 */
#include "game/combat/DyingDelegates.h"

#include "game/combat/CombatServices.h"

#include <algorithm>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/IAttack.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/DyingHandler.h"
#include "game/combat/IDeathFlow.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/EffectManager.h"

namespace Core {

using Character::Unit;

namespace {

// Does nothing without a game service or a roster for that team. Players are removed from team 1,
// enemies from team 2.
void LeaveTeam(Unit* u, int team) {
  auto* game = Engine::ServiceRegistry::Find<Character::IGameService>(u);
  if (auto roster = game ? game->GetTeamCollection(team) : nullptr) roster->Remove(u);
}

std::vector<Engine::SpriteRenderer*> Sprites(Unit& u) {
  std::vector<Engine::SpriteRenderer*> out;
  if (auto* v = u.MyCharacterVisual())
    for (auto& r : v->visual)
      if (r) out.push_back(r.Get());
  return out;
}

// Every card in play is out of lives, and no card is about to bring a player back.
bool IsGameOver(const IDeathFlow& flow) {
  const auto cards = flow.Cards();
  const bool respawning = std::any_of(cards.begin(), cards.end(),
                                      [](const SlotCard& c) { return c.state == SlotCardState::WaitingForSpawn; });
  // A card waiting to spawn outweighs all the others. Otherwise a card in the Spawn state with 2
  // lives keeps the game going, while one with 0 lives, or in another state, counts as out. An
  // empty card list also counts as game over.
  if (respawning) return false;
  return std::all_of(cards.begin(), cards.end(),
                     [](const SlotCard& c) { return c.state != SlotCardState::Spawn || c.lives <= 0; });
}

void GameOver(IDeathFlow& flow) {
  flow.BlockPause();
  flow.SetBlackScreen(0.25f, 9999.f, 0.25f);
  // Saving is blocked just while the stage change listeners run, and allowed again before the
  // players are disconnected.
  flow.SetSavingBlocked(true);
  if (StageChangeRegistry::HasInstance()) StageChangeRegistry::Instance()->BeforeStageChangeInvoke();
  flow.SetSavingBlocked(false);
  flow.DisconnectAllPlayers(true);
  flow.GoToLose(1);
}

}  // namespace

IDeathFlow* DyingDelegates::spawner(const DyingHandler* handler) {
  return Engine::ServiceRegistry::Find<IDeathFlow>(handler);
}

Character::IGameService* DyingDelegates::gameManager(const DyingHandler* handler) {
  return Engine::ServiceRegistry::Find<Character::IGameService>(handler);
}

void DyingDelegates::OnPlayerDie(DyingHandler* handler) {
  Unit* u = handler ? handler->unit() : nullptr;
  if (!u) return;
  IDeathFlow* flow = spawner(handler);
  auto* slot = dynamic_cast<IPlayerSlotLives*>(u->MyPlayerSlot());
  // A unit without a life-counting slot skips all of this and only leaves its team. With lives
  // remaining, the enemies around it are pushed back first.
  if (slot) {
    slot->SetLives(slot->Lives() - 1);
    if (slot->Lives() <= 0) {
      // Keeps the count from going negative: a slot already at 0 would otherwise be left at -1.
      slot->SetLives(0);
      if (!flow) return;
      flow->DisconnectFromSlot(slot->SlotIndex());
      // Asked after the disconnect above, so the dying player should no longer be among those
      // left. The body and the enemies' win pose belong to the last player's death.
      if (flow->PlayersLeft() <= 0) {
        flow->SetupBody(u->UnitPosition(), Sprites(*u));
        if (flow->IsFinalLevel())
          for (Unit* e : flow->Enemies())
            if (e && e->Animator()) {
              e->Animator()->End();
              e->Animator()->Win = true;
            }
        if (auto* uc = u->MyCombat(); uc && uc->MyAttackDealer()) uc->MyAttackDealer()->SetIsCriticalDamage(false);
      }
      if (IsGameOver(*flow)) GameOver(*flow);
      return;
    }
    EffectManager::PushBackEnemies(u);
  }
  LeaveTeam(u, 1);
}

void DyingDelegates::OnEnemyDie(DyingHandler* handler) {
  Unit* u = handler ? handler->unit() : nullptr;
  if (!u) return;
  IDeathFlow* flow = spawner(handler);
  if (flow) flow->RemoveEnemy(u);
  auto* stats = dynamic_cast<Character::EnemyCharacterStats*>(u->MyStats());
  const AttackInstance* record = u->LastAttack();
  // Credit needs both enemy stats and a recorded attack. A death without them skips the scoring
  // but still reaches the flow and the roster below.
  if (stats && record) {
    // One credit per life: a second call for the same death changes nothing.
    if (u->IsDead) return;
    u->IsDead = true;
    AttackDealer* killer = record->Attacker();
    Character::IPlayerSlotCredit* slot = killer ? killer->MyPlayerSlot() : nullptr;
    // A killer without a player slot earns nothing, though the enemy is already marked dead.
    if (slot) {
      if (flow) flow->RecordKill(slot, u->InGround());
      if (auto* checks = Engine::ServiceRegistry::Find<IAchievementCounters>(u)) checks->RecordKill(u->InGround());
      auto* game = gameManager(handler);
      // Bonus levels add raw points, adjusted by the flow when there is one. Elsewhere the slot's
      // counter works the points out from the enemy's stats.
      if (game && game->IsBonusLevel()) {
        slot->AddPointsRaw(flow ? flow->BonusGameKillPoints(slot, stats->bonusLvlScore) : stats->bonusLvlScore);
      } else if (auto* points = slot->PointsCounter()) {
        points->AddPointsWithAdrenaline(*stats, -1);  // -1 marks a kill
      }
      slot->TryAddBonusLife();
    }
  }
  if (flow) flow->OnEnemyDie(*handler);
  LeaveTeam(u, 2);
}

void DyingDelegates::OnPlayerDecomission(DyingHandler* handler) { RemovePlayer(handler ? handler->unit() : nullptr); }

void DyingDelegates::RemovePlayer(Unit* unit) {
  // Looked up while the unit still exists, because the pointer is needed again after Destroy. The
  // flow drops the player before the object is destroyed and is told of the change last.
  IDeathFlow* flow = Engine::ServiceRegistry::Find<IDeathFlow>(unit);
  if (flow) flow->RemovePlayer(unit);
  if (!unit) return;
  Engine::Destroy(unit->gameObject());
  if (flow) flow->PlayersChanged();
}

void DyingDelegates::OnEnemyDecommision(DyingHandler* handler) {
  Unit* u = handler ? handler->unit() : nullptr;
  // Without a pool manager the object is left as it is, not destroyed.
  if (!u || !PoolManager::HasInstance()) return;
  PoolManager::Instance()->RemoveFromPool(u->gameObject());
}

}  // namespace Core
