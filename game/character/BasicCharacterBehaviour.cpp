/*
 * Supplies the states that a character's animator runs: Init builds one object per state and
 * registers it with the AnimatorController, choosing some by playstyle. The states implemented
 * here then act from their enter, update and exit hooks on the unit's movement, combat, weapons
 * and sounds. isRepeating marks a re-entry of the same state, and much of the setup and cleanup is
 * skipped for it. Attack states take their AttackConfig from the running clip's record and hold it
 * until a real exit. CanWalk and CanRotate are shared across states: attacks clear them, while
 * idle, walking and jumping set them again.
 */
#include "game/character/BasicCharacterBehaviour.h"

#include "game/audio/SoundManager.h"

#include "engine/core/ClassRegistry.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/ChargeAccessor.h"
#include "game/character/Controller.h"
#include "game/character/DoubleGrabStates.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/HitStateServices.h"
#include "game/character/IGrappleView.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/CharacterGOActivator.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/CoreModule.h"
#include "game/combat/FeedbackModules.h"
#include "game/core/events/LifecycleEventComponents.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(BasicCharacterBehaviour, "Core.Character.BasicCharacterBehaviour");

namespace {
using B = BasicCharacterBehaviour;
using Names = std::vector<std::string>;

// The type of the playstyle asset decides, not a flag on the unit. A null unit, or one without a
// playstyle, counts as no enemy.
bool IsEnemy(const Unit* u) { return u && dynamic_cast<EnemyCharacterPlaystyleSO*>(u->MyCharacterPlaystyle()); }

// An enemy already out of health re-fires its hit so the animator goes on to its death.
void RefireHitWhenDead(Unit* u) {
  if (IsEnemy(u) && u->MyStats() && u->MyStats()->hp < 0 && u->Animator()) u->Animator()->ForceHitTriger(true);
}
}  // namespace

// The base Init runs first in any case. A context that is not a Unit, or has no animator, gets
// none of the states below.
void BasicCharacterBehaviour::Init(IUnit* iunit) {
  CharacterBehaviour::Init(iunit);
  auto* unit = dynamic_cast<Unit*>(iunit);
  if (!unit || !unit->Animator()) return;
  AnimatorController& a = *unit->Animator();
  auto add = [&](std::shared_ptr<CharacterAnimationState> s) { a.AddState(std::move(s), false); };
  IUnit* c = iunit;
  add(std::make_shared<MovementState>(c, Names{"Move", "Run"}));
  add(std::make_shared<IdleState>(c, Names{"Idle"}));
  // One object serves all four names, so its hit counters and stored attack carry over when the
  // animator moves from one of these clips to another.
  add(std::make_shared<GetHitState>(c, Names{"Hit", "Fall Hit", "Burn Hit", "Lying Down Hit"}, true, true));
  add(std::make_shared<SlideHit>(c, Names{"Slide Hit"}, true, true));
  add(std::make_shared<FreezeHit>(c, Names{"Freeze Hit"}, false, true));
  add(std::make_shared<GetContinousHitState>(c, Names{"Throw Hit"}, true));
  add(std::make_shared<TrappedHitState>(c, Names{"Trapped Hit"}, true, true));
  add(std::make_shared<HurricaneGetHit>(c, Names{"Hurricane Hit"}, true));
  add(std::make_shared<JumpState>(c, Names{"Jump"}, 0.f));
  add(std::make_shared<ReverseJumpState>(c, Names{"ReverseJump"}, 0.f));
  add(std::make_shared<AttackState>(c, Names{"Attack"}));
  add(std::make_shared<JumpAttackState>(c, Names{"JumpAttack"}));
  add(std::make_shared<ChaseAttack>(c, Names{"ChaseAttack"}));
  add(std::make_shared<BlockState>(c, Names{"Block"}, 0.02f));
  add(std::make_shared<GrabAttackState>(c, Names{"GrabAttack"}, false));
  add(std::make_shared<GrabAttackHoldState>(c, Names{"GrabAttackHold"}));
  add(std::make_shared<SuperAttackState>(c, Names{"Super"}, 0.2f));
  add(std::make_shared<TrappedDespawn>(c, Names{"TrappedDespawn"}));
  add(std::make_shared<StandupState>(c, Names{"Stand"}, true));
  add(std::make_shared<InGroundState>(c, Names{"Trapped"}));
  add(std::make_shared<GrabState>(c, Names{"Grab"}, 5.f));
  add(std::make_shared<DyingState>(c, Names{"Die", "Fall Die", "Instant Die"}, 0.f));
  add(std::make_shared<TrappedDyingState>(c, Names{"In Ground Die"}, 0.f));
  add(std::make_shared<UseWeaponState>(c, Names{"UseWeapon"}, MoveType::A));
  add(std::make_shared<PickItemState>(c, Names{"Pickup"}));
  add(std::make_shared<WinLoseState>(c, Names{"Win", "Lose"}));
  add(std::make_shared<StandUpFromTrap>(c, Names{"StandFromTrap"}));
  add(std::make_shared<SpawnFromGround>(c, Names{"SpawnFromGround"}));
  add(std::make_shared<SpawnState>(c, Names{"Spawn", "SpawnLaying", "JumpInSpawn", "InstantSpawn"}));
  add(std::make_shared<BonusLvlThrow>(c, Names{"BonusLvlThrow"}, false));
  // The playstyle may be null: both casts then fail and hasStun is false, so such a unit gets just
  // the common states.
  BaseCharacterPlaystyleSO* ps = unit->MyCharacterPlaystyle();
  if (dynamic_cast<PlayerCharacterPlaystyleSO*>(ps)) AddDoubleGrabStates(c, a);
  if (dynamic_cast<BossCharacterPlaystyleSO*>(ps)) {
    add(std::make_shared<BossJump>(c, Names{"Boss Jump"}));
    add(std::make_shared<SpawnMinions>(c, Names{"Spawn Minions"}));
  }
  // Also guards the front() calls below, which need a list that is not empty.
  const bool hasStun = ps && !ps->StunSources().empty();
  auto* mods = Engine::ServiceRegistry::Find<IModifierService>(unit);
  // Without a modifier service, charging counts as allowed.
  const bool noCharged = mods && mods->Modifiers().NoChargedAttacks;
  // Only the first stun source is used, and the aura and the dizzy state share that same object as
  // their key.
  if (hasStun && !noCharged) add(std::make_shared<AuraManagement>(c, Names{"Aura"}, ps->StunSources().front()));
  // Does not look at noCharged: a unit whose aura was left out by the modifier can still become
  // dizzy.
  if (hasStun) add(std::make_shared<DizzyState>(c, Names{"Dizzy"}, ps->StunSources().front(), 0.5f));
}

// ---- helpers -------------------------------------------------------------------------------

Unit* B::State::unit() const { return dynamic_cast<Unit*>(context); }
// Looked up afresh on each call, and null when the context is no Unit or has no animator, so
// callers test the result.
AnimatorController* B::State::bridge() const { return unit() ? unit()->Animator() : nullptr; }
CharacterMovement* B::State::movement() const { return unit() ? unit()->MyCharacterMovement() : nullptr; }

// Moves the controller directly, on top of whatever UpdateMove did in the same frame. At a scroll
// speed of 4 and a frame of 0.02 s the character shifts by -0.08 on x.
void B::State::ChaseDrift() const {
  if (!CharacterMovement::ChaseMode || !movement() || !movement()->CC()) return;
  movement()->CC()->Move({-CharacterServices::TiledParalaxSpeed * Engine::Time::deltaTime(), 0, 0});
}

void B::State::RestartHerosStringWrap() const {
  Unit* u = unit();
  if (u && !IsEnemy(u)) HitStateServices::RestartStringWrap(*u, 0.1f, 1.f);
}

// ---- idle ----------------------------------------------------------------------------------

void B::IdleState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  // Ends a leftover push on a fresh entry only; a repeated entry leaves a running motion alone.
  if (!isRepeating && movement()) movement()->StopConstantSpeed(false);
  RefireHitWhenDead(unit());
}

void B::IdleState::OnStateUpdate() {
  CharacterMovement* m = movement();
  if (!m) return;
  // Gives back the control an attack took away. AttackState clears both flags and its exit does
  // not restore them, so the state that follows has to.
  m->CanWalk = m->CanRotate = true;
  m->SetMovementDirection({0, 0});
  m->UpdateMove(true);
  // Comes after UpdateMove so that facing right has the last word in this frame.
  if (CharacterMovement::ChaseMode) m->ForceFlipToRight();
  ChaseDrift();
}

// ---- walking and running -------------------------------------------------------------------

void B::MovementState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  if (!isRepeating && movement()) movement()->StopConstantSpeed(false);
  RestartHerosStringWrap();
  RefireHitWhenDead(unit());
}

void B::MovementState::OnStateUpdate() {
  CharacterMovement* m = movement();
  Unit* u = unit();
  if (!m || !u) return;
  Controller* ctr = u->MyController();
  // Without a controller the unit neither sprints nor gets a direction, but UpdateMove still runs.
  m->Sprint = ctr && ctr->IsRunning();
  // Holding someone or being held, the grab decides who walks.
  const IGrappleView* grab = u->MyGrappleHandler();
  // A hold counts from either source: the unit's own grappled partner or the grapple handler's
  // view.
  const bool grabbing = u->GrappledUnit() != nullptr || (grab && grab->IsGrappling());
  const bool grabbed = grab && grab->IsGrappled();
  // During a hold the flags are left as they are, not cleared, so a value set by the grab survives
  // this update.
  if (!grabbing && !grabbed) m->CanWalk = m->CanRotate = true;
  m->SetMovementDirection(ctr ? ctr->direction : Engine::Vector2{});
  m->UpdateMove(true);
  if (CharacterMovement::ChaseMode) m->ForceFlipToRight();
  ChaseDrift();
}

void B::MovementState::OnStateExit(bool isRepeating) {
  if (isRepeating) return;
  AnimatorController* a = bridge();
  Unit* u = unit();
  // An attack or a jump ends a run; stopping does not.
  if (a && u && u->MyController() && (a->APressed || a->AReleased || a->JumpPressed)) u->MyController()->ResetRunning();
}

// ---- jumps ---------------------------------------------------------------------------------

void B::JumpState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  if (isRepeating) return;
  CharacterMovement* m = movement();
  Unit* u = unit();
  if (!m || !u) return;
  Controller* ctr = u->MyController();
  m->SetMovementDirection(ctr ? ctr->direction : Engine::Vector2{});
  // Facing follows the sign of the horizontal velocity. At exactly 0 neither branch runs and the
  // character keeps its present side.
  if (m->Velocity.x > 0)
    m->ForceFlipToRight();
  else if (m->Velocity.x < 0)
    m->ForceFlipToLeft();
  m->SaveVelocity(false);
  m->CanWalk = m->CanRotate = true;
  m->jump = true;
  u->StopGrapple(false);
}

void B::JumpState::OnStateUpdate() {
  if (CharacterMovement* m = movement()) m->UpdateMove(true);
}

void B::JumpState::OnStateExit(bool isRepeating) {
  if (!isRepeating)
    if (CharacterMovement* m = movement()) m->jump = false;
}

// A fresh entry skips JumpState's setup, which would take a new direction from the controller. It
// mirrors the horizontal velocity instead, so 5 becomes -5, and leaves facing and the jump flag
// untouched.
void B::ReverseJumpState::OnStateEnter(bool isRepeating) {
  if (isRepeating) {
    JumpState::OnStateEnter(true);
    return;
  }
  if (CharacterMovement* m = movement()) {
    m->Velocity.x = -m->Velocity.x;
    // Saved after the sign change, so that the mirrored velocity is the one kept for the jump.
    m->SaveVelocity(false);
  }
}

// ---- block ---------------------------------------------------------------------------------

void B::BlockState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  // Runs on repeated entries too, unlike the resets below.
  if (Unit* u = unit())
    if (IWeaponManagerView* w = u->MyWeaponManager()) w->UnequipWeapon(MoveType::A);
  if (isRepeating) return;
  // The update flips the sign while shaking, so the last block may have left it negative.
  shake = 0.02f;
  success = false;
  if (AnimatorController* a = bridge()) a->SetLastAttackWasSuccesful(false);
}

void B::BlockState::OnStateUpdate() {
  Unit* u = unit();
  AnimatorController* a = bridge();
  if (!u || !a) return;
  // The guard reacts to IsHit, so immunity left from an earlier state is dropped before the hit is
  // looked at.
  u->ResetImmune();
  UnitCombat* self = u->MyCombat();
  // When a grapple is predicted the hit is not consumed here: IsHit stays set and the block does
  // not count as a success.
  if (a->IsHit && !(self && self->IsPredictedTobeGrappled())) {
    // The guard throws the hitter back and down.
    const Core::AttackInstance* record = self ? self->enemyAttackInstance.get() : nullptr;
    // Each link may be missing, for instance when the blow had no attacker. Nobody is pushed then,
    // but the block still succeeds.
    Core::AttackDealer* dealer = record ? record->Attacker() : nullptr;
    auto* hitter = dealer ? dynamic_cast<UnitCombat*>(dealer->unit()) : nullptr;
    if (Unit* hu = hitter ? hitter->MyUnit() : nullptr; hu && hu != u)
      if (CharacterMovement* hm = hu->MyCharacterMovement()) {
        // A copy, so the push is worked out from the velocity before it is changed. A hitter
        // moving at (10, 5, 0) gets -8 on x and -5 - 4 = -9 on y.
        const Engine::Vector3 v = hm->Velocity;
        hm->AddVelocityToConstantSpeed({-0.8f * v.x, -5 - 0.8f * v.y, -0.8f * v.z});
      }
    // Consumes the blow. If the flag stayed set, the next update would push the hitter and spawn
    // the effect again.
    a->ResetHit(false);
    const CharacterMovement* m = movement();
    HitStateServices::SpawnEffect(BlockImpactEffect, u->transform()->position(), m && m->LooksLeft(), nullptr, true, false);
    success = true;
  }
  // Acts on every third frame, and not while time stands still. The sign flips before each move,
  // so the steps run -0.02, +0.02, -0.02 and two of them cancel out.
  if (success && Engine::Time::frameCount() % 3 == 0 && a->Hp > 0 && Engine::Time::timeScale() > 1e-6f) {
    shake = -shake;
    if (CharacterMovement* m = movement(); m && m->CC()) m->CC()->Move({shake, 0, 0});
    // Success is reported only late in the clip, past 0.8 of its length. Because this sits inside
    // the three-frame step, the report can come up to two frames after that point.
    if (a->NormalizedTime > 0.8f) a->SetLastAttackWasSuccesful(true);
  }
}

void B::BlockState::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  if (AnimatorController* a = bridge()) a->SetLastAttackWasSuccesful(false);
}


// ---- attacks -------------------------------------------------------------------------------

UnitCombat* B::AttackState::combat() const {
  Unit* u = unit();
  return u ? u->GetComponent<UnitCombat>() : nullptr;
}

// Sets up an attack once per start. If the same config arrives with a different clip, the running
// attack continues and `animation` keeps the clip it began with. The same config with that same
// clip counts as a new start and runs the whole setup again.
void B::AttackState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  const RunningAnimOptimize* record = CurrentStateData();
  if (!record) return;
  // The same attack blended into another clip of it: the attack already runs.
  if (AttackConfig && AttackConfig == record->AttackConfig && record->clip != animation) return;
  if (!record->AttackConfig) return;
  animation = record->clip;
  AttackConfig = record->AttackConfig;
  UnitCombat* uc = combat();
  // The dealer gets the new attack before the start modules run, so a module that asks it does not
  // see the previous one.
  if (uc && uc->MyAttackDealer()) uc->MyAttackDealer()->SetAttackConfig(AttackConfig);
  if (bridge()) bridge()->SetLastAttackWasSuccesful(false);
  Unit* u = unit();
  if (CharacterMovement* m = movement()) {
    // With FlipLock set the attack keeps the present facing. The lock is lifted when the attack
    // exits.
    if (!m->FlipLock) {
      Controller* ctr = u ? u->MyController() : nullptr;
      m->ForceFlip(ctr ? Engine::Vector3{ctr->direction.x, 0, 0} : Engine::Vector3{});
    }
    m->CanWalk = m->CanRotate = false;
    // Stops the old push before the start modules run. In the other order a motion begun by one of
    // them would be cancelled at once.
    m->StopConstantSpeed(false);
  }
  std::vector<Core::IOnAttackStart*> starts;
  if (AttackConfig->TryGetModules(starts))
    for (auto* s : starts) s->OnAttackStart(uc);
  // An attack with its own start sound replaces the table's sound of its type.
  Core::Attacks::SoundOnStart* own = nullptr;
  if (!AttackConfig->TryGetModule(own)) PlayAttackTableSound(u, AttackSoundType::SoundOnStart, u, *AttackConfig);
  Attacks::CoreModule* core = AttackConfig->CoreModule();
  // Covers the time until the first update, which then renews it.
  if (core && core->immuneWithAttack && u) u->SetImmune(0.1f);
  if (IWeaponManagerView* w = u ? u->MyWeaponManager() : nullptr) w->UnequipWeapon(MoveType::A);
}

void B::AttackState::OnStateUpdate() {
  CharacterMovement* m = movement();
  if (m) m->CanWalk = m->CanRotate = false;
  // Without an attack the state still holds the character in place, but does nothing more.
  if (!AttackConfig) return;
  Unit* u = unit();
  if (Attacks::CoreModule* core = AttackConfig->CoreModule(); core && u) {
    // Renewed every frame, so the protection ends shortly after the attack does.
    if (core->immuneWithAttack) u->SetImmune(0.1f);
    // Grab immunity and damage resistance begin with the first update, whereas hit immunity
    // already starts on entry.
    if (core->grabImmuneWithAttack) u->SetGrabImmune(0.1f);
    if (core->preventReceivingDamage) u->SetResistant(0.1f);
  }
  if (!m) return;
  if (m->HasActiveConstantSpeedBehaviour()) m->SustainConstantSpeed();
  m->UpdateMove(true);
}

// A repeated exit changes nothing, because the attack goes on. On a real exit the end modules run
// while the config is still set, and any motion still active after them is stopped.
void B::AttackState::OnStateExit(bool isRepeating) {
  if (isRepeating) return;
  UnitCombat* uc = combat();
  if (AttackConfig) {
    std::vector<Core::IOnAttackEnd*> ends;
    if (AttackConfig->TryGetModules(ends))
      for (auto* e : ends) e->OnAttackEnd(uc);
  }
  CharacterMovement* m = movement();
  if (m) m->StopConstantSpeed(false);
  if (uc) uc->DisableAttackCollider();
  if (m) m->FlipLock = false;
  // Cleared last, since an empty config means no attack is running. Otherwise the next entry with
  // this config and another clip would pass for a blend and skip its setup.
  AttackConfig.reset();
}

// `own` names the source in the victim's record and `damageFrom` is who the stats credit; the two
// may differ. A null `own` leaves a record without an attacker.
bool HitUnitDirectly(Unit* victim, UnitCombat* own, Core::AttackDealer* damageFrom,
                     const std::shared_ptr<Core::AttackConfig>& config, float minHitDuration, bool dealDamage, bool sync) {
  if (!victim || !config) return false;
  if (AnimatorController* a = victim->Animator()) a->SetHit(config.get(), minHitDuration, sync, false);
  if (auto* vc = victim->GetComponent<UnitCombat>())
    vc->ReceiveAttack(std::make_shared<Core::AttackInstance>(config, own ? own->MyAttackDealer() : nullptr, nullptr));
  // False does not prove that the victim survived: it is also the answer when no damage was asked
  // for or the victim has no stats.
  return dealDamage && victim->MyStats() ? victim->MyStats()->DealDamage(*config, damageFrom) : false;
}

bool B::AttackState::HitTheUnit(Unit* victim, Core::AttackDealer* attacker,
                                const std::shared_ptr<Core::AttackConfig>& config, float minHitDuration,
                                bool dealDamage, bool sync) {
  return HitUnitDirectly(victim, combat(), attacker, config, minHitDuration, dealDamage, sync);
}

bool B::AttackState::HitTheUnit(Unit* victim, Core::AttackDealer* attacker,
                                const std::shared_ptr<Core::AttackConfig>& config, bool dealDamage, bool sync) {
  // The config is tested here because its minimum duration is read before HitUnitDirectly can do
  // its own check.
  return config && HitTheUnit(victim, attacker, config, config->MinHitDuration(), dealDamage, sync);
}

// Stops the push only when falling, closer than 0.25 to the ground and past 0.05 of RealTime, so
// the take-off is not mistaken for a landing. At a distance of 0.2 and VelocityY of -3 it stops at
// RealTime 0.3 but not at 0.03.
void B::JumpAttackState::OnStateUpdate() {
  AttackState::OnStateUpdate();
  AnimatorController* a = bridge();
  CharacterMovement* m = movement();
  // Landing: the push of the jump attack must not carry the character along the ground.
  if (a && m && a->VelocityY < 0 && m->DistanceToGround < 0.25f && a->RealTime > 0.05f) m->StopConstantSpeed(false);
}

// Turns left before the attack's entry, which may turn the character again by the controller's
// direction unless FlipLock is set.
void B::ChaseAttack::OnStateEnter(bool isRepeating) {
  if (AnimatorController* a = bridge(); a && a->MoveDirectionX < 0 && movement()) movement()->ForceFlipToLeft();
  AttackState::OnStateEnter(isRepeating);
}

// ---- weapons and pick-ups ------------------------------------------------------------------

namespace {
IWeaponManagerView* WeaponsOf(const Unit* u) { return u ? u->MyWeaponManager() : nullptr; }
}  // namespace

void B::UseWeaponState::OnStateEnter(bool isRepeating) {
  AttackState::OnStateEnter(isRepeating);
  if (IWeaponManagerView* w = WeaponsOf(unit())) w->SetWeaponInUse(moveType);
}

void B::UseWeaponState::OnStateExit(bool isRepeating) {
  AttackState::OnStateExit(isRepeating);
  // Runs on repeated exits too, while the attack's own cleanup waits for a real one.
  if (IWeaponManagerView* w = WeaponsOf(unit())) w->SetWeaponInUse(MoveType::Null);
}

// Derives from State, not AttackState, so no clip record supplies an attack. The start modules
// come from the attack config the weapon reports for this move type.
void B::UseWeaponStateWithProjectileEvent::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  Unit* u = unit();
  IWeaponManagerView* w = WeaponsOf(u);
  if (!w) return;
  // A projectile can outlive its shooter. The handle gives null once the unit is gone, and the
  // callbacks then leave this state alone.
  Engine::Ref<Unit> owner(u);
  // Each projectile tells this state when it is switched off, once.
  w->AddProjectileEvent([this, owner](Engine::GameObject* projectile) {
    if (!projectile || !owner.Get()) return;
    auto* events = projectile->AddComponent<::BasicEvents>();
    Engine::Ref<::BasicEvents> handle(events);
    events->OnDisableAction.Add(Engine::Callback<>::Lambda(events, [this, owner, handle] {
      if (owner.Get() && onProjectileStop) onProjectileStop();
      // Removes the listener after its first report; a projectile switched on and off again would
      // otherwise report twice.
      if (auto* e = handle.Get()) Engine::Destroy(e);
    }));
  });
  // The projectile callback is registered before this, so a projectile launched by a start module
  // is already covered.
  if (auto used = w->UsedAttackConfig(moveType)) {
    std::vector<Core::IOnAttackStart*> starts;
    if (used->TryGetModules(starts))
      for (auto* s : starts) s->OnAttackStart(u->GetComponent<UnitCombat>());
  }
  w->SetWeaponInUse(moveType);
}

void B::UseWeaponStateWithProjectileEvent::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  if (IWeaponManagerView* w = WeaponsOf(unit())) w->SetWeaponInUse(MoveType::Null);
}

void B::PickItemState::OnStateEnter(bool isRepeating) {
  // Arms one pick-up per entry, shared by the collider event and the exit.
  doOnce = true;
  State::OnStateEnter(isRepeating);
}

// The collider event marks the moment of the grab here. The dealer's attack is cleared first, so
// that it does not carry an earlier attack into a pick-up.
void B::PickItemState::OnSetCollider() {
  Unit* u = unit();
  if (auto* uc = u ? u->GetComponent<UnitCombat>() : nullptr; uc && uc->MyAttackDealer())
    uc->MyAttackDealer()->SetAttackConfig(nullptr);
  PickUp();
}

void B::PickItemState::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  PickUp();  // the item is taken at the latest when the state ends
}

void B::PickItemState::PickUp() {
  Unit* u = unit();
  IPickupService* pickups = u ? u->MyPickupManager() : nullptr;
  IWeaponManagerView* w = WeaponsOf(u);
  // Asked twice: before equipping, where a held weapon blocks the pick-up, and afterwards, where
  // it shows whether the item was a weapon.
  auto armed = [w] { return w && w->HasWeapon(MoveType::A); };
  // doOnce stays set when this returns early, so if nothing was underfoot at the collider event,
  // the call on exit tries again.
  if (!u || !pickups || !doOnce || armed() || !pickups->IsOnPickup(*u)) return;
  doOnce = false;
  // Asked before equipping, because the item may no longer lie under the unit afterwards.
  const bool isFood = pickups->IsFoodUnder(*u);
  pickups->EquipSteppedOnItem(*u);
  // A weapon shows in the hands; anything else sounds.
  if (!armed()) pickups->PlayPickUpSound(isFood);
}


// ---- the aura --------------------------------------------------------------------------------

BasicCharacterBehaviour::AuraManagement::AuraManagement(IUnit* c, std::vector<std::string> n,
                                                        std::shared_ptr<StunSource> key)
    : State(c, std::move(n)), GOActivatorKey(std::move(key)) {
  // The test below uses the member, since `key` was moved into it and is empty by now.
  if (auto* u = dynamic_cast<Unit*>(c))
    if (Core::CharacterGOActivator* activator = u->MyGOActivator(); activator && GOActivatorKey)
      activator->SetActive(GOActivatorKey, false, false);
}

void BasicCharacterBehaviour::AuraManagement::OnStateUpdate() {
  State::OnStateUpdate();
  Unit* u = unit();
  AnimatorController* a = bridge();
  if (!u || !a) return;
  auto* combat = u->GetComponent<UnitCombat>();
  // Being held restarts the charge each frame. The code below may still add one deltaTime, so no
  // more than a single frame builds up during a hold.
  if (combat && combat->Grabbed()) {
    activeTime = 0;
    a->Dizzy = false;
  }
  Core::CharacterGOActivator* activator = u->MyGOActivator();
  // Only receives the out value IsActive asks for; the charge is timed by activeTime instead.
  float duration = -1;
  if (activator && GOActivatorKey && activator->IsActive(GOActivatorKey, duration))
    activeTime += Engine::Time::deltaTime();
  else
    activeTime = 0;
  // The animator's value runs 0.5 ahead of the measured time: 1.2 s of aura gives 1.7, and no aura
  // gives 0.5, the same value the exit sets.
  a->AuraCharingTime = activeTime + 0.5f;
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(u);
  const float readyAt = sound ? sound->AuraReadySoundStartTime : 2.5f;
  const float chargingAt = sound ? sound->AuraSoundStartTime : 0.5f;
  // The later threshold is tested first, or a charged aura would match the earlier one. With the
  // fallback times, 0.3 s is silent, 1 s plays the charging clip and 3 s the ready clip.
  ManageSound(activeTime > readyAt      ? SoundState::charged
              : activeTime > chargingAt ? SoundState::onNotCharged
                                        : SoundState::off);
  // Within this class only the grab check above clears Dizzy again; neither a lapsed aura nor the
  // exit does.
  if (GOActivatorKey && activeTime >= GOActivatorKey->chargeTimeUntilBecomesDizzy) a->Dizzy = true;
}

void BasicCharacterBehaviour::AuraManagement::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  activeTime = 0;
  ManageSound(SoundState::off);
  if (AnimatorController* a = bridge()) a->AuraCharingTime = 0.5f;
}

void BasicCharacterBehaviour::AuraManagement::StopSound() {
  if (auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(unit())) sound->StopClip(auraSoundRef, true, 0.5f);
  // Dropped even without a sound manager, so a later stop never acts on an old clip.
  auraSoundRef = {};
}

// Called each frame, but sound changes only on a new state; otherwise the clip would restart every
// frame. The old clip is stopped before the next begins, and the state is recorded even when no
// sound manager exists.
void BasicCharacterBehaviour::AuraManagement::ManageSound(SoundState newState) {
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(unit());
  if (newState != currentState) {
    StopSound();
    // The charging clip while the aura builds up, the ready clip once it is charged.
    if (sound && newState != SoundState::off) auraSoundRef = sound->PlayAuraSound(newState == SoundState::charged);
  }
  currentState = newState;
}

}  // namespace Core::Character
