/*
 * Takes a unit through its death: StartDying marks it and frees it from grapples, Die settles what
 * is left, AfterDie cleans up and Decommission raises the last callbacks. An enemy's die callback
 * comes out of StartDying, at once or after a delay; a player's comes out of the base AfterDie,
 * which a one-second wait or an early Decommission reaches through FinishDeath. Callbacks may take
 * the unit away, so unit() is read again after them. The stage's services are looked up at each
 * use and may be missing.
 */
#include "game/combat/DyingHandler.h"

#include "engine/behaviour/BehaviorTree.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Controller.h"
#include "game/character/HitStateServices.h"
#include "game/character/Unit.h"
#include "game/character/UnitAttachmentViews.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/IDeathFlow.h"
#include "game/core/MonoExtensions.h"

namespace Core {

ENGINE_REGISTER_CLASS(EnemyDyingHandler, "Core.EnemyDyingHandler");
ENGINE_REGISTER_CLASS(PlayerDyingHandler, "Core.PlayerDyingHandler");

using Character::Unit;

namespace {

// Goes by the type of the playstyle object. A null unit or playstyle counts as no enemy and so
// takes the player's way of reporting a death.
bool IsEnemy(const Unit* u) {
  return u && dynamic_cast<Character::EnemyCharacterPlaystyleSO*>(u->MyCharacterPlaystyle()) != nullptr;
}
bool IsBossPlaystyle(const Unit* u) {
  return u && dynamic_cast<Character::BossCharacterPlaystyleSO*>(u->MyCharacterPlaystyle()) != nullptr;
}
IDeathFlow* Flow(const Engine::Component* near) { return Engine::ServiceRegistry::Find<IDeathFlow>(near); }

/// The game manager's object hosts the delays, so they outlive the unit's deactivation; without
/// one the handler itself does.
Engine::Component* DelayHost(Engine::Component* handler) {
  auto* game = Engine::ServiceRegistry::Find<Character::IGameService>(handler);
  Engine::Component* host = game ? game->RoutineHost() : nullptr;
  return host && host->gameObject()->activeInHierarchy() ? host : handler;
}

// The die callback after the event delay, only for the life that started dying: a unit reused
// from its pool meanwhile is another life and must not hear the old one's death.
Engine::Routine DelayedDie(Engine::Ref<DyingHandler> handler, uint32_t life, float delay,
                           std::function<void(DyingHandler*)> call) {
  co_await Engine::WaitForSeconds(delay);
  DyingHandler* h = handler.Get();
  // If dying began in life 3 and the unit has since woken again as life 4, the numbers differ and
  // nothing is reported.
  if (!h || h->Life() != life) co_return;
  call(h);
}

}  // namespace

// ---- base ----------------------------------------------------------------------------------

void DyingHandler::Bind(Unit* unit, HandlerCallback onCharacterDie, HandlerCallback onDecommission) {
  unit_ = unit;
  // Callbacks are added to those already there, so binding twice with the same callback would run
  // it twice.
  if (onCharacterDie) onCharacterDieAction.Add(std::move(onCharacterDie));
  if (onDecommission) onDecommissionAction.Add(std::move(onDecommission));
  if (unit && transform()->parent() != unit->transform()) transform()->SetParent(unit->transform(), false);
  if (auto* p = dynamic_cast<PlayerDyingHandler*>(this)) p->startTime = Engine::Time::time();
}

Character::IUnit* DyingHandler::UnitSuperior() const { return unit_.Get(); }

void DyingHandler::CallDie() { onCharacterDieAction.Invoke(this); }

// Sets isDying until the base AfterDie clears it. Without a unit nothing happens and the flag
// stays as it was.
void DyingHandler::StartDying(float eventDelay) {
  Unit* u = unit();
  if (!u) return;
  isDying = true;
  IDeathFlow* flow = Flow(this);
  if (flow) flow->AddDyingEnemy(u);
  if (auto* uc = u->MyCombat(); uc && uc->MyAttackDealer()) uc->MyAttackDealer()->ResetExtrnalUser();
  u->StopGrapple(false);
  u->BreakFromGrapple();
  if (flow) flow->PlayDieSound(*u);
  OnUnitStartedDying.Invoke(u);
  if (!IsEnemy(u)) return;  // a player's die callback comes with its after-death step
  auto call = [](DyingHandler* h) {
    // An enemy's death reaches the game once per life, however often its dying restarts.
    if (h->dieReportedLife_ == h->Life()) return;
    // Marked before the callbacks run, so a StartDying they cause in the same life finds the
    // report made. Lives count from 1 at the first wake, so the initial 0 matches no woken life.
    h->dieReportedLife_ = h->Life();
    h->CallDie();
  };
  // With no delay the callbacks run inside this call, before EnemyDyingHandler::StartDying goes
  // on.
  if (eventDelay <= 0) {
    call(this);
    return;
  }
  Engine::Component* host = DelayHost(this);
  host->StartRoutine(DelayedDie(Engine::Ref<DyingHandler>(this), life_, eventDelay, call));
}

// Calls the virtual step: for a player, whose class has no Die of its own, this only starts the
// after-death delay.
void DyingHandler::Die() { AfterDie(); }

void DyingHandler::AfterDie() {
  Unit* u = unit();
  if (!u) return;
  // Cleared before OnUnitDied, so its listeners already see the unit as no longer dying.
  isDying = false;
  OnUnitDied.Invoke(u);
  if (IDeathFlow* flow = Flow(this)) flow->RemoveDyingEnemy(u);
  if (auto* v = u->MyCharacterVisual()) v->ResetLayers();
  if (auto* uc = u->MyCombat(); uc && uc->MyAttackDealer()) uc->MyAttackDealer()->ResetExtrnalUser();
  // Enemies report through StartDying; calling here as well would credit the death twice, since
  // CallDie itself does not check the life.
  if (!IsEnemy(u)) CallDie();
  u = unit();  // the die callback may have taken the unit away
  if (!u) return;
  u->ResetImmune();
  u->StopConstantSpeed();
  if (auto* c = u->MyController()) c->SetControllerBlocked(this, Character::Controller::BlockMode::RemoveAllBlocks, true);
  u->BreakFromGrapple();
}

void DyingHandler::Decommission() {
  if (isDecommissed) return;
  // Set before the callbacks, so a Decommission they cause returns at once.
  isDecommissed = true;
  onDecommissionAction.Invoke(this);
}

bool DyingHandler::CanLeaveBody() const {
  Unit* u = unit();
  if (!u || !u->IsGrounded() || u->InGround()) return false;
  if (IDeathFlow* flow = Flow(this)) {
    const Engine::Vector2 range = flow->RangeXLockedForBodySpawn();
    // A range of (0, 0) means no stretch is locked. With (10, 20) a unit at 15 is refused, while
    // one at exactly 10 or 20 passes.
    if (range.x != 0 || range.y != 0) {
      const float x = u->UnitPosition().x;
      if (x > range.x && x < range.y) return false;
      if (u->GetCharacterSO() && u->GetCharacterSO()->character == "Ombrak.Character.FlameBehaviour")
        return false;
    }
  }
  return u->MyStats() && u->MyStats()->CanLeaveBody;
}

// ---- enemies -------------------------------------------------------------------------------

void EnemyDyingHandler::StartDying(float eventDelay) {
  DyingHandler::StartDying(eventDelay);
  Unit* u = unit();
  if (!u) return;
  IDeathFlow* flow = Flow(this);
  // Only a unit at ground distance exactly 0 loses its controller; AfterDie switches it on again
  // for the next life.
  if (flow && flow->LockCorpsMovement() && u->Animator() && u->Animator()->DistanceToTheGround == 0)
    if (auto* cc = u->MyCharacterController()) cc->SetEnabled(false);
  u->EnableElipseCollisionChecker(true);
}

void EnemyDyingHandler::Die() {
  Unit* u = unit();
  if (!u) return;
  Character::AnimatorController* a = u->Animator();
  // Without an animator, -1 falls outside the range below and the normal choice follows.
  const int select = a ? a->LastHitSelectValue : -1;
  // Selects 40 to 49 leave neither a body nor a blink; 39 and 50 go on.
  if (select >= 40 && select <= 49) {
    AfterDie();
    return;
  }
  IDeathFlow* flow = Flow(this);
  auto* game = Engine::ServiceRegistry::Find<Character::IGameService>(this);
  const bool bonusLevel = game && game->IsBonusLevel();
  const bool boss = IsBossPlaystyle(u);
  // Exploding corpses outside a bonus level need no roll. Otherwise CanLeaveBody must pass before
  // the roll is drawn, and 0.31 leaves a body while 0.32 does not. A boss leaves one even if both
  // fail.
  const bool leaveBody = (flow && flow->ExplodingCorpses() && !bonusLevel) ||
                         (CanLeaveBody() && Engine::Random::Value() < 0.32f) || boss;
  if (!leaveBody) {
    auto* ps = u->MyCharacterPlaystyle();
    if (!ps || !ps->Blinking().BlinkingAfterDeath()) return;  // stays where it fell
    // The blink can end after the handler is gone, so the callback holds a Ref and asks it first.
    Engine::Ref<EnemyDyingHandler> self(this);
    auto then = [self] {
      if (auto* h = self.Get()) h->AfterDie();
    };
    if (flow && u->MyCharacterVisual() && flow->StartBlinking(*u->MyCharacterVisual(), then, 2, 7, 1)) {
      OnStartedBlinking.Invoke(u);
      return;
    }
    // No blinking controller on this stage: the unit goes at once rather than lying forever.
    AfterDie();
    return;
  }
  if (auto* burn = u->BurningEffect()) burn->RemoveBurnEffect();
  if (flow && u->MyCharacterVisual()) {
    std::vector<Engine::SpriteRenderer*> sprites;
    for (auto& r : u->MyCharacterVisual()->visual)
      if (r) sprites.push_back(r.Get());
    // Must come before AfterDie, which resets the graphics and switches the unit off.
    flow->SetupBody(u->UnitPosition(), sprites);
  }
  AfterDie();
}

void EnemyDyingHandler::AfterDie() {
  // The base step may lose the unit through its listeners, hence the fresh read below.
  DyingHandler::AfterDie();
  Unit* u = unit();
  if (!u) return;
  if (auto* v = u->MyCharacterVisual()) v->ResetGraphics();
  // Back to its pool.
  u->gameObject()->SetActive(false);
  u->ResetImmune();
  u->SetResistant(-1);
  if (auto* cc = u->MyCharacterController()) cc->SetEnabled(true);
  if (auto* a = u->Animator()) a->ResetHit(true);
  u->EnableElipseCollisionChecker(false);
  if (u->IsIntroCharacter) Decommission();
  // The tree comes back with the unit from its pool.
  if (auto* tree = u->GetComponent<Engine::BT::BehaviorTree>()) tree->SetEnabled(true);
}

// ---- players -------------------------------------------------------------------------------

namespace {
Engine::Routine PlayerAfterDie(Engine::Ref<PlayerDyingHandler> handler) {
  co_await Engine::WaitForSeconds(1);
  // OnAfterDieDelay empties the handle first, so FinishDeath does not try to stop the routine it
  // is running in.
  if (auto* h = handler.Get()) h->OnAfterDieDelay();
}
}  // namespace

// Does not run the base step but puts it off by a second; calling again during the wait starts the
// wait afresh.
void PlayerDyingHandler::AfterDie() {
  Unit* u = unit();
  if (!u) return;
  // The delay runs on the effect manager: switching the unit's children off must not lose the life.
  auto* effects = Engine::ServiceRegistry::Find<Character::IHitStateServices>(this);
  Engine::Component* host = effects ? effects->EffectHost() : nullptr;
  if (!host) host = this;
  // The old wait is stopped on the host that started it, which may not be the one just found.
  if (Engine::Component* old = afterDieHost_.Get(); old && afterDie_) old->StopRoutine(afterDie_);
  afterDie_ = {};
  afterDieHost_ = host;
  MonoExtensions::PlayUniqueCoroutine(host, afterDie_, PlayerAfterDie(Engine::Ref<PlayerDyingHandler>(this)));
  if (IDeathFlow* flow = Flow(this)) flow->AddDeath(*u);
  if (auto* stats = Engine::ServiceRegistry::Find<Character::IStatisticsService>(this)) stats->AddDeath(u->MyCharacterPlaystyle());
}

void PlayerDyingHandler::FinishDeath() {
  // One death is reported once: a decommission the report itself causes finds it under way.
  if (finishing_) return;
  finishing_ = true;
  // When Decommission gets here before the second is up, the waiting routine must go, or it would
  // finish the same death again.
  if (Engine::Component* host = afterDieHost_.Get(); host && afterDie_) host->StopRoutine(afterDie_);
  afterDie_ = {};
  // Named with its class on purpose: the virtual AfterDie would only start another delay.
  DyingHandler::AfterDie();
  // The stats are reset last, so the die callbacks still see the values the player died with.
  if (Unit* u = unit(); u && u->MyStats()) u->MyStats()->ResetValues();
  finishing_ = false;
}

void PlayerDyingHandler::Decommission() {
  if (isDecommissed) return;
  isDecommissed = true;
  Unit* u = unit();
  // A player removed while dead does not wait out the delay; its death is finished here, before
  // the play time is booked.
  if (u && u->MyStats() && u->MyStats()->hp <= 0) FinishDeath();
  u = unit();
  if (u) {
    // Bound at time 12 and removed at 75, the unit is booked with 63.
    if (IDeathFlow* flow = Flow(this)) flow->AddTime(*u, Engine::Time::time() - startTime);
    if (auto* stats = Engine::ServiceRegistry::Find<Character::IStatisticsService>(this))
      stats->AddTime(u->MyCharacterPlaystyle(), Engine::Time::time() - startTime);
  }
  // Runs even when the unit is already gone.
  onDecommissionAction.Invoke(this);
}

}  // namespace Core
