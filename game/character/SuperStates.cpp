// The super attack: every enemy of the user's team is struck once after the attack's damage
// delay and frozen while the super runs; the user pays for it in health but never dies of it.
#include <algorithm>

#include "engine/physics/CharacterController.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Controller.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/CombatServices.h"

namespace Core::Character {

namespace {
using B = BasicCharacterBehaviour;
float Now() { return Engine::Time::time(); }

// A unit without a visual, or with an empty visual list, does not count as spriteless; only a
// first entry lacking its renderer or sprite does.
bool ShowsNoSprite(const Unit& u) {
  const CharacterVisual* v = u.MyCharacterVisual();
  if (!v || v->visual.empty()) return false;
  const Engine::SpriteRenderer* r = v->visual.front().Get();
  return !r || !r->sprite();
}
bool StandingUp(const Unit& u) {
  return dynamic_cast<B::StandupState*>(u.States() ? u.States()->CurrentState(0) : nullptr) != nullptr;
}
}  // namespace

// Covers a state destroyed in mid-super, which would otherwise stay counted and leave its enemies
// blocked.
B::SuperAttackState::~SuperAttackState() {
  Count(false);
  ReleaseEnemies();
}

void B::SuperAttackState::Count(bool running) {
  // Exit, OnDestroy and the destructor may each report the end; counted_ lets only the first of
  // them lower running_.
  if (running == counted_) return;
  counted_ = running;
  running_ += running ? 1 : -1;
  IsActive = running_ > 0;
}

void B::SuperAttackState::OnStateEnter(bool isRepeating) {
  IsActive = true;
  AttackState::OnStateEnter(isRepeating);
  // A repeat keeps the start time and the list of struck enemies, so nobody is struck twice in one
  // super.
  if (isRepeating) return;
  Count(true);
  Unit* u = unit();
  startTime = Now();
  // Obstacles break ahead of the strike: a damage delay of 1.0 s with a lead of 0.2 gives 0.8 s.
  obstaclesDestroyDelay = AttackConfig ? AttackConfig->DamageDelay() - obstacleLead : obstacleLead;
  hitSomething = false;
  alreadyHit.clear();
  UnitCombat* uc = combat();
  if (uc && uc->MyAttackDealer()) uc->MyAttackDealer()->SetCollider(Engine::Bounds{});
  if (u)
    if (auto* cc = u->MyCharacterController()) cc->SetEnabled(false);
  // Every player's super button waits while one super runs.
  AnimatorController::SetSuperUsed(true);
  if (Controller* c = u ? u->MyController() : nullptr) c->AddMove(MoveType::A, false, false);
}

void B::SuperAttackState::OnStateUpdate() {
  IsActive = true;
  AttackState::OnStateUpdate();
  Unit* u = unit();
  Team* team = u ? u->MyTeam() : nullptr;
  // In this mode the super neither strikes nor freezes anyone.
  if (!team || !AttackConfig || CharacterMovement::WackAMoleMode()) return;
  const UnitList enemies = team->GetEnemies();
  if (Now() > startTime + obstaclesDestroyDelay) CombatServices::DealDamageToAllObstaclesInstant(u, 1);
  const float damageAt = startTime + AttackConfig->DamageDelay();
  if (Now() > damageAt) {
    UnitCombat* uc = combat();
    for (IUnit* iu : enemies) {
      auto* e = dynamic_cast<Unit*>(iu);
      if (!e || ShowsNoSprite(*e) || (e->Animator() && e->Animator()->IsHit)) continue;
      // Immunity spares an enemy unless it is just standing up; super immunity, tested next,
      // spares it even then.
      if (e->IsImmune() && !StandingUp(*e)) continue;
      if (e->IsSuperImmune()) continue;
      // This loop runs on every update after the damage moment, so the list limits each enemy to
      // one strike. Enemies skipped by the tests above are not listed and can still be struck on a
      // later update.
      if (std::any_of(alreadyHit.begin(), alreadyHit.end(), [&](auto& r) { return r.Get() == iu; })) continue;
      alreadyHit.emplace_back(iu);
      e->BreakFromGrapple();
      // Counted from the damage moment, not from this update: with a minimum of 2 s, an enemy
      // struck 0.5 s late gets 1.5, so it ends together with the others.
      const float d = AttackConfig->MinHitDuration() - (Now() - damageAt);
      if (HitTheUnit(e, uc ? uc->MyAttackDealer() : nullptr, AttackConfig, d, true, true)) e->SetImmune(10);
      e->SetImmune(d);
      hitSomething = true;
    }
  }
  // Freezing does not wait for the damage delay; it starts with the first update and repeats,
  // which also catches enemies that join or lose their immunity later.
  for (IUnit* iu : enemies) {
    auto* e = dynamic_cast<Unit*>(iu);
    if (!e || e->IsImmune()) continue;
    if (CharacterMovement* m = e->MyCharacterMovement()) {
      m->SetCanMove(false);
      m->StopConstantSpeed(false);
    }
    if (Controller* c = e->MyController()) {
      c->direction = {0, 0};
      // The block is made in the name of this state, and ReleaseEnemies must pass the same pointer
      // to lift it.
      c->SetControllerBlocked(this, Controller::BlockMode::StartBlock, true);
      if (std::none_of(frozen_.begin(), frozen_.end(), [&](auto& r) { return r.Get() == c; })) frozen_.emplace_back(c);
    }
  }
}

void B::SuperAttackState::OnStateExit(bool isRepeating) {
  AttackState::OnStateExit(isRepeating);
  Unit* u = unit();
  if (AnimatorController* a = bridge()) {
    a->SuperUseCooldown = 3.5f;
  }
  AnimatorController::SetSuperUsed(false);
  if (u)
    if (auto* cc = u->MyCharacterController()) cc->SetEnabled(true);
  if (isRepeating) {
    // The running count keeps the flag for this super, which goes on.
    IsActive = running_ > 0;
    // A repeat stops here: no health is paid, no super is counted and the enemies stay blocked.
    return;
  }
  Count(false);
  IsActive = running_ > 0;
  // A super that struck nobody is not counted, but the health below is paid all the same.
  if (hitSomething) {
    CombatServices::IncrementSuper(u);
    hitSomething = false;
  }
  if (BaseCharacterStats* stats = u ? u->MyStats() : nullptr) {
    stats->hpShouldBeReduced = false;
    // The cost is 30 times the multiplier, with a floor of 1. At multiplier 1, 100 health becomes
    // 70, while 20 would fall to -10 and becomes 1.
    stats->SetHP(std::clamp(stats->hp - 30 * stats->HpReduceMultipler, 1.f, 1e8f), false, false);
  }
  if (!CharacterMovement::WackAMoleMode()) ReleaseEnemies();
}

void B::SuperAttackState::OnDestroy() {
  Count(false);
  if (!CharacterMovement::WackAMoleMode()) ReleaseEnemies();
}

void B::SuperAttackState::ReleaseEnemies() {
  // Controllers that are gone are skipped, and clearing the list makes a second call harmless.
  for (auto& r : frozen_)
    if (Controller* c = r.Get()) c->SetControllerBlocked(this, Controller::BlockMode::StopBlock, false);
  frozen_.clear();
}

}  // namespace Core::Character
