// The states at the ends of a character's life on a stage: dying (a boss's death blow reaching
// its minions too), dying in the ground, the spawns and the end-of-stage poses.
#include <algorithm>
#include <memory>

#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/Controller.h"
#include "game/character/HitStateServices.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/IDyingHandler.h"

namespace Core::Character {

namespace {
using B = BasicCharacterBehaviour;
float Now() { return Engine::Time::time(); }
bool IsBoss(const Unit* u) { return u && dynamic_cast<BossCharacterPlaystyleSO*>(u->MyCharacterPlaystyle()); }

// No walking or turning, no push, no stick, and the controller blocked by `owner`.
void Freeze(Unit& u, const void* owner) {
  if (CharacterMovement* m = u.MyCharacterMovement()) {
    m->SetCanMove(false);
    m->StopConstantSpeed(false);
  }
  if (Controller* c = u.MyController()) {
    c->direction = {0, 0};
    // Blocks are keyed by owner, so freezing the same unit again adds no second block, and one
    // StopBlock from that owner lifts it.
    c->SetControllerBlocked(owner, Controller::BlockMode::StartBlock, true);
  }
}
}  // namespace

// ---- the trapped effect's point ------------------------------------------------------------

Engine::Vector3 B::InGroundPoint(const Unit& u, bool rightSideOption) {
  const Engine::Vector3 p = u.UnitPosition();
  BaseCharacterPlaystyleSO* ps = u.MyCharacterPlaystyle();
  Engine::Vector3 offset = ps ? ps->InGroundOffset() : Engine::Vector3{};
  const float height = offset.y;
  const CharacterMovement* m = u.MyCharacterMovement();
  const bool looksRight = !m || !m->LooksLeft();
  if (looksRight) {
    // The plain offset suits a unit looking left: at x 10 with an offset of 0.5 the point is 10.5
    // looking left and, mirrored, 9.5 looking right. A separate right-side offset is used as it
    // stands.
    if (rightSideOption && ps && ps->UniqueGroundOffsetRightSide())
      offset = ps->InGroundOffsetRight();
    else
      offset.x = -offset.x;
  }
  // With rightSideOption the height is absolute and comes from the plain offset even when the
  // right-side one replaced it. For a unit at y 2 and an offset of -0.2 that gives -0.2, otherwise
  // 1.8.
  return {p.x + offset.x, rightSideOption ? height : p.y + offset.y, p.z + offset.z};
}

void B::SpawnTrappedEffect(Unit& u, bool rightSideOption, std::function<bool()> endWhen) {
  // The stuck variant keeps its point until the unit has moved more than 0.1, so the cage does
  // not shiver with the unit's small pushes.
  std::function<Engine::Vector3(Engine::Transform*)> point;
  if (rightSideOption) {
    // Shared, so copies of the function keep one remembered point. Distance is measured from that
    // point, not from the last frame: two steps of 0.06 the same way add up to 0.12 and move it.
    // It also serves as the answer once the unit is gone.
    auto last = std::make_shared<Engine::Vector3>(InGroundPoint(u, true));
    point = [self = Engine::Ref<Unit>(&u), last](Engine::Transform*) {
      if (const Unit* s = self.Get()) {
        const Engine::Vector3 p = InGroundPoint(*s, true);
        if ((p - *last).magnitude() > 0.1f) *last = p;
      }
      return *last;
    };
  } else {
    point = [self = Engine::Ref<Unit>(&u)](Engine::Transform*) {
      const Unit* s = self.Get();
      return s ? InGroundPoint(*s, false) : Engine::Vector3{};
    };
  }
  // Outside whack-a-mole the effect stays its own duration past its end.
  HitStateServices::SpawnFollowingEffect("TrappedEffect", Core::Pointer<Engine::Transform, Engine::Vector3>(u.transform(), point),
                                         false, std::move(endWhen), !CharacterServices::WhackAMoleMode);
}

// ---- dying ---------------------------------------------------------------------------------

void B::DyingState::OnStateEnter(bool isRepeating) {
  Unit* u = unit();
  if (!u) return;
  UnitCombat* uc = combat();
  const Core::AttackInstance* received = uc ? uc->enemyAttackInstance.get() : nullptr;
  // A blow without a delay plays its hit (hooks, sound) as the unit goes down.
  if (received && received->AttackConfig() && received->AttackConfig()->DamageDelay() <= 1e-4f)
    GetHitState::OnStateEnter(isRepeating);
  else
    State::OnStateEnter(isRepeating);
  if (Core::IDyingHandler* d = u->MyDyingHandler()) d->StartDying(delay);
  if (AnimatorController* a = bridge()) a->ResetHit(true);
  // Must follow the hit entry above, which reads the blow from here.
  u->SetEnemyAttackInstance(nullptr);
  // A body blown apart (hit kinds 40 to 49) leaves nothing to step in.
  const int select = bridge() ? bridge()->LastHitSelectValue : -1;
  // Without an animator the selection is -1, outside the range, so the checker is turned on.
  if (select < 40 || select > 49) u->EnableElipseCollisionChecker(true);
  doOnce = true;
  // From here on AttackConfig is the dying animation's own attack, not the blow received;
  // KillMinions strikes with it.
  const RunningAnimOptimize* record = CurrentStateData();
  AttackConfig = record ? record->AttackConfig : nullptr;
  if (!AttackConfig) return;
  if (IsBoss(u)) {
    if (uc && uc->MyAttackDealer()) uc->MyAttackDealer()->SetAttackConfig(AttackConfig);
    minionsHit.clear();
    entryTime = Now();
  }
}

void B::DyingState::OnStateUpdate() {
  GetHitState::OnStateUpdate();
  Unit* u = unit();
  AnimatorController* a = bridge();
  if (!u || !a) return;
  a->ResetHit(true);
  const RunningAnimOptimize* record = CurrentStateData();
  // Death needs both the animation played through and the delay passed: with a delay of 2, an
  // animation that ends at RealTime 1.5 still waits until RealTime exceeds 2. Clearing doOnce
  // makes it happen once per entry.
  if (record && record->normalizedTime >= 1 && doOnce && a->RealTime > delay) {
    doOnce = false;
    // The boss's death blow is over: the allies it froze move again.
    ReleaseMinions();
    if (Core::IDyingHandler* d = u->MyDyingHandler()) d->Die();
    // Die may have removed or deactivated the unit, so it is fetched and tested again before
    // anything below moves it.
    u = unit();
    if (!u || !u->gameObject()->activeInHierarchy()) return;
  }
  if (a->DistanceToTheGround > 0.2f)
    if (CharacterMovement* m = movement()) m->UpdateMove(true);
  ChaseDrift();
  auto* boss = dynamic_cast<BossCharacterPlaystyleSO*>(u->MyCharacterPlaystyle());
  // The doOnce test matters after death: without it the next update would freeze again the allies
  // just released.
  if (boss && boss->minionSpawn.minion && AttackConfig && doOnce) KillMinions();
}

void B::DyingState::OnStateExit(bool isRepeating) {
  GetHitState::OnStateExit(isRepeating);
  // A repeated entry continues the same death, so its allies stay frozen through it.
  if (!isRepeating) ReleaseMinions();
}

// A state destroyed in the middle of a death would otherwise leave its blocks on the allies, since
// blocks are lifted by their owner.
void B::DyingState::OnDestroy() { ReleaseMinions(); }

void B::DyingState::ReleaseMinions() {
  for (auto& c : frozen_)
    if (Controller* ctrl = c.Get()) ctrl->SetControllerBlocked(this, Controller::BlockMode::StopBlock, false);
  frozen_.clear();
}

void B::DyingState::KillMinions() {
  Unit* u = unit();
  Team* team = u ? u->MyTeam() : nullptr;
  if (!team || !AttackConfig) return;
  const UnitList allies = team->GetTeamAllies();
  const float damageDelay = AttackConfig->DamageDelay();
  // Until the damage delay has passed the allies are only frozen; after that, those who can be hit
  // are struck first and the freeze below still runs.
  if (Now() - entryTime > damageDelay) {
    for (IUnit* iu : allies) {
      auto* ally = dynamic_cast<Unit*>(iu);
      // Allies skipped here are not recorded, so a later frame can still strike them once they are
      // no longer hit or immune.
      if (!ally || !ally->Animator() || ally->Animator()->IsHit || ally->IsImmune()) continue;
      const bool seen = std::any_of(minionsHit.begin(), minionsHit.end(), [&](auto& r) { return r.Get() == iu; });
      if (seen) continue;
      // Recorded before the boss test and the hit, so an allied boss is pulled from its grapple
      // once and a hit that fails is not tried again.
      minionsHit.emplace_back(iu);
      ally->BreakFromGrapple();
      if (ally->IsBoss()) continue;
      // Allies struck late get a shorter hit, so that all end together. With a damage delay of 0.5
      // and a duration of 2, one struck 0.8 after entry gets 2 - 0.3 = 1.7 and ends at 2.5, like
      // one struck at 0.5.
      const float d = AttackConfig->MinHitDuration() - (Now() - (entryTime + damageDelay));
      if (HitTheUnit(ally, AttackConfig, d, true, true)) ally->SetImmune(1);
      ally->SetImmune(d);
    }
  }
  // Repeated on each call, so allies who join or lose their immunity during the death are caught
  // too. Allied bosses are not exempt here, and frozen_ takes each controller once however many
  // frames pass.
  for (IUnit* iu : allies) {
    auto* ally = dynamic_cast<Unit*>(iu);
    if (!ally || ally->IsImmune()) continue;
    Freeze(*ally, this);
    if (Controller* c = ally->MyController();
        c && std::none_of(frozen_.begin(), frozen_.end(), [&](auto& r) { return r.Get() == c; }))
      frozen_.emplace_back(c);
  }
}

bool B::DyingState::HitTheUnit(Unit* victim, const std::shared_ptr<Core::AttackConfig>& config, float minHitDuration,
                               bool dealDamage, bool sync) {
  UnitCombat* own = combat();
  return HitUnitDirectly(victim, own, own ? own->MyAttackDealer() : nullptr, config, minHitDuration, dealDamage, sync);
}

void B::TrappedDyingState::OnStateEnter(bool isRepeating) {
  Unit* u = unit();
  AnimatorController* a = bridge();
  // InGround marks that the effect is already out, so a repeated entry adds no second one.
  // SpawnState and StandupState clear it for the next time.
  if (u && a && !a->InGround) {
    Engine::Ref<Unit> self(u);
    SpawnTrappedEffect(*u, false, [self] {
      Unit* s = self.Get();
      return !s || !s->gameObject()->activeInHierarchy();
    });
    a->InGround = true;
  }
  DyingState::OnStateEnter(isRepeating);
}

// ---- spawning ------------------------------------------------------------------------------

void B::SpawnState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  Unit* u = unit();
  if (!u) return;
  if (AnimatorController* a = bridge()) a->InGround = false;
  u->StopGrapple(false);
  u->ResetImmune();
  // Has to come after ResetImmune, which would otherwise wipe it. The update renews this short
  // span each frame, so protection runs out by itself soon after the state ends.
  u->SetImmune(0.1f);
  if (AnimatorController* a = bridge()) a->ResetHit(true);
  AnimatorController::SetSuperUsed(false);
}

void B::SpawnState::OnStateUpdate() {
  if (CharacterMovement* m = movement()) m->UpdateMove(true);
  if (Unit* u = unit()) u->SetImmune(0.1f);
}

void B::SpawnFromGround::OnStateEnter(bool isRepeating) {
  Unit* u = unit();
  if (!u) return;
  u->BreakFromGrapple();
  u->SetGrabImmune(0.1f);
  u->SetImmune(0.1f);
  // A repeated entry renews the protection only; the first effect still follows the unit, as this
  // state is still the current one.
  if (isRepeating) return;
  Engine::Ref<Unit> self(u);
  SpawnTrappedEffect(*u, true, [self, this] {
    Unit* s = self.Get();
    // The state pointer is only compared, never followed, while the unit is reached through its
    // Ref, so the test can be asked after either is gone.
    return !s || !s->gameObject()->activeInHierarchy() || !s->States() || s->States()->CurrentState(0) != this;
  });
}

void B::SpawnFromGround::OnStateUpdate() {
  Unit* u = unit();
  if (!u) return;
  u->SetGrabImmune(0.1f);
  if (CharacterMovement* m = movement()) m->UpdateMove(true);
  u->SetImmune(0.1f);
}

// ---- the end of the stage ------------------------------------------------------------------

void B::WinLoseState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  Unit* u = unit();
  if (!u) return;
  // Weapon, grapple and push are dropped on entry because the update only renews immunity and
  // would not end them.
  if (IWeaponManagerView* w = u->MyWeaponManager()) w->UnequipWeapon(MoveType::A);
  u->StopGrapple(false);
  if (CharacterMovement* m = movement()) m->StopConstantSpeed(false);
}

void B::WinLoseState::OnStateUpdate() {
  if (Unit* u = unit()) u->SetImmune(0.1f);
}

}  // namespace Core::Character
