// The grab states (holding, the grab attacks) and the trapped states (stuck in the ground, hit
// there, standing up out of it, vanishing from it).
#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/IDyingHandler.h"
#include "game/combat/SubAttackModules.h"
#include "game/combat/Toss.h"

namespace Core::Character {

namespace {
using B = BasicCharacterBehaviour;
using Core::GrappleHandler;

GrappleHandler* HandlerOf(const Unit* u) { return Core::GrappleHandlerOf(u); }
// Null when the unit has no handler or holds nothing. A held handler need not have a unit behind
// it, so a non-null result doesn't promise a victim.
GrappleHandler* Held(const Unit* u) {
  GrappleHandler* h = HandlerOf(u);
  return h ? h->grappledEnemy.Get() : nullptr;
}
// Null covers both empty hands and a held handler without a unit; code that must tell them apart
// asks Held first.
Unit* HeldUnit(const Unit* u) {
  GrappleHandler* v = Held(u);
  return v ? v->unit() : nullptr;
}
bool BonusLevel(const Unit* u) {
  auto* game = Engine::ServiceRegistry::Find<IGameService>(u);
  return game && game->IsBonusLevel();
}
// Without a movement component the unit counts as facing positive x, so FaceHolder then turns the
// held unit left.
float VisualX(const Unit* u) {
  const CharacterMovement* m = u ? u->MyCharacterMovement() : nullptr;
  return m ? m->currentVisualDirection.x : 1.f;
}
/// The held unit turns to face its holder.
void FaceHolder(Unit& holder, Unit& held) {
  if (CharacterMovement* m = held.MyCharacterMovement()) {
    if (VisualX(&holder) > 0)
      m->ForceFlipToLeft();
    else
      m->ForceFlipToRight();
  }
}
// A handler that is already grappling is left alone, so a state entered in the middle of a hold
// doesn't restart it with its own time.
void Grab(Unit* u, float time) {
  if (GrappleHandler* h = HandlerOf(u); h && !h->IsGrappling())
    h->GrappleEnemy(time, true, GrappleHandler::GrappleAnimationVariant::Variant1, false);
}
}  // namespace

// ---- holding -------------------------------------------------------------------------------

void B::GrabState::OnStateEnter(bool /*isRepeating*/) {
  Unit* u = unit();
  GrappleHandler* h = HandlerOf(u);
  if (!u || !h) return;
  Grab(u, time);
  // Read after Grab, so that a hold begun by that call is seen below.
  GrappleHandler* held = h->grappledEnemy.Get();
  if (!held) return;
  // With two or more live attackers, or on a bonus level, the held unit shows the arrows and isn't
  // turned toward this holder.
  if (held->LiveAttackers().size() > 1 || BonusLevel(u))
    held->ForceToShowWiggleArrows();
  else if (Unit* hu = held->unit())
    FaceHolder(*u, *hu);
  if (CharacterMovement* m = movement()) {
    m->CanWalk = h->CanMove();
    m->CanRotate = h->CanRotate();
  }
}

void B::GrabState::OnStateUpdate() {
  Unit* u = unit();
  GrappleHandler* h = HandlerOf(u);
  if (!u || !h) return;
  GrappleHandler* held = h->grappledEnemy.Get();
  // The held unit is turned again on each update because the holder may rotate while holding; a
  // grip shared by several grabs leaves its facing alone.
  if (held && h->GrabCount() <= 1 && !BonusLevel(u))
    if (Unit* hu = held->unit(); hu && held->IsGrappled()) FaceHolder(*u, *hu);
  if (!held) return;
  CharacterMovement* m = movement();
  if (m && (h->CanMove() || h->CanRotate())) {
    // Both rights are read again here since they may change during the hold.
    m->CanWalk = h->CanMove();
    m->CanRotate = h->CanRotate();
    const Engine::Vector2 dir = u->MyController() ? u->MyController()->direction : Engine::Vector2{};
    // One axis beyond 0.5 is enough: (0.6, 0) gives Above, while (0.5, 0.5) still gives Right
    // because the comparison is strict. A missing controller counts as no direction and gives
    // Right.
    h->GrappleTypeSingle = std::fabs(dir.x) > 0.5f || std::fabs(dir.y) > 0.5f ? GrappleHandler::grappleType::Above
                                                                              : GrappleHandler::grappleType::Right;
    m->SetMovementDirection(dir);
    m->UpdateMove(true);
  }
  // Super lets go only of a held handler that has no unit; a held unit is not released by this
  // line.
  if (AnimatorController* a = bridge(); a && a->SuperPressed && !held->unit()) h->StopGrapple(false);
}

void B::GrabState::OnBeforeParseParametersToController() {
  // With no unit in the grip the A press is dropped before the parameters are passed on. A handler
  // held without a unit counts as no unit here.
  if (!HeldUnit(unit()))
    if (AnimatorController* a = bridge()) a->APressed = false;
}

void B::GrabState::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  // The update may have left Above behind; without this reset it would outlast the hold state.
  if (GrappleHandler* h = HandlerOf(unit())) h->GrappleTypeSingle = GrappleHandler::grappleType::Right;
}

// ---- grab attacks --------------------------------------------------------------------------

void B::GrabAttackState::OnStateEnter(bool isRepeating) {
  AttackState::OnStateEnter(isRepeating);
  Unit* u = unit();
  if (!u) return;
  Grab(u, 0);
  GrappleHandler* held = Held(u);
  // With nobody held, the attack stays as AttackState set it up: the collider keeps its size and
  // nobody is turned or tossed.
  if (!held) return;
  UnitCombat* uc = combat();
  if (Core::AttackDealer* dealer = uc ? uc->MyAttackDealer() : nullptr)
    if (Engine::BoxCollider* box = dealer->AttackCollider.Get()) box->size = {0, 0, 0};
  Unit* victim = held->unit();
  CharacterMovement* m = movement();
  // Null on bonus levels, so there only the holder turns.
  CharacterMovement* vm = victim && !BonusLevel(u) ? victim->MyCharacterMovement() : nullptr;
  const float x = bridge() ? bridge()->MoveDirectionX : 0;
  // Holder and victim are flipped to opposite sides. With x = -1 and flipDirections off, the
  // holder goes right and the victim left; with it on, the other way round. At x = 0 both keep
  // their facing.
  if (x < 0) {
    if (m) flipDirections ? m->ForceFlipToLeft() : m->ForceFlipToRight();
    if (vm) flipDirections ? vm->ForceFlipToRight() : vm->ForceFlipToLeft();
  } else if (x > 0) {
    if (m) flipDirections ? m->ForceFlipToRight() : m->ForceFlipToLeft();
    if (vm) flipDirections ? vm->ForceFlipToLeft() : vm->ForceFlipToRight();
  }
  TossAtOnce(victim);
}

// Delivers the toss on entry, but only for an attack whose Toss module doesn't freeze the
// animation until the hit; otherwise nothing happens here.
void B::GrabAttackState::TossAtOnce(Unit* victim) {
  Core::Attacks::Toss* toss = nullptr;
  if (!victim || !AttackConfig || !AttackConfig->TryGetModule(toss) || toss->freezeAnimationUntilHit) return;
  // The same module type that OnSetCollider leaves out when it runs the hooks by hand.
  static const std::type_index kSync[] = {typeid(Core::SyncAnimationNormalizedTime)};
  auto copy = Core::AttackConfig::DullAttack(AttackConfig, kSync);
  UnitCombat* uc = combat();
  HitTheUnit(victim, uc ? uc->MyAttackDealer() : nullptr, copy, true, false);
  // Calls the handler directly and not through Grab, whose check would skip the call if the
  // handler still counted as grappling after the hit.
  if (GrappleHandler* h = HandlerOf(unit())) h->GrappleEnemy(5, true, GrappleHandler::GrappleAnimationVariant::Variant1, false);
}

void B::GrabAttackState::OnSetCollider() {
  Unit* u = unit();
  GrappleHandler* held = Held(u);
  Core::Attacks::Toss* toss = nullptr;
  std::vector<Core::IOnAttackHit*> hooks;
  // The Toss module is only tested for; an attack without one runs no hooks from here.
  if (!held || !AttackConfig || !AttackConfig->TryGetModule(toss) || !AttackConfig->TryGetModules(hooks)) return;
  UnitCombat* uc = combat();
  auto* victim = held->unit() ? held->unit()->GetComponent<UnitCombat>() : nullptr;
  for (Core::IOnAttackHit* hook : hooks)
    if (!dynamic_cast<Core::SyncAnimationNormalizedTime*>(hook)) hook->OnAttackHit(uc ? uc->MyAttackDealer() : nullptr, victim);
}

void B::BonusLvlThrow::OnStateEnter(bool isRepeating) {
  // A repeated entry skips the whole chain, AttackState included, so there is no second grab, flip
  // or toss.
  if (!isRepeating) GrabAttackState::OnStateEnter(isRepeating);
}

void B::GrabAttackHoldState::OnStateEnter(bool isRepeating) {
  // Goes straight to AttackState, past the entry of GrabAttackState, so the collider isn't
  // emptied, the input flips nobody and no toss starts.
  AttackState::OnStateEnter(isRepeating);
  Unit* u = unit();
  if (!u) return;
  Grab(u, 0);
  if (Unit* v = HeldUnit(u); v && v->MyCharacterMovement()) v->MyCharacterMovement()->FaceUnit(*u);
}

void B::GrabAttackHoldState::OnStateUpdate() {
  AttackState::OnStateUpdate();
  Unit* u = unit();
  // Repeated on each update so the victim keeps facing a holder that turns or moves.
  if (Unit* v = HeldUnit(u); v && v->MyCharacterMovement()) v->MyCharacterMovement()->FaceUnit(*u);
}

// ---- stuck in the ground -------------------------------------------------------------------

void B::InGroundState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  Unit* u = unit();
  AnimatorController* a = bridge();
  if (!u || !a) return;
  // A unit already in the ground keeps its running timer, so a further entry doesn't prolong the
  // stay. With WackAMole set, the entry runs in full and the timer starts over.
  if (a->InGround && !a->WackAMole) return;
  u->SetImmune(0.2f);
  if (CharacterVisual* v = u->MyCharacterVisual()) v->BlockImmuneEffect(true);
  a->InGround = true;
  // Given back in StandUpFromTrap::OnStateExit, not in this state's own exit.
  if (CharacterMovement* m = movement()) m->CanUseExternalForce = false;
  u->StopGrapple(false);
  u->BreakFromGrapple();
  timer = u->MyStats() ? u->MyStats()->inGroundTime : 2.f;
  if (!isRepeating) {
    // The check below outlives this call, so it holds a reference it can test instead of a bare
    // pointer.
    Engine::Ref<Unit> self(u);
    // The check answers true once the unit is gone or inactive, or once it is alive, able to move,
    // out of the ground and WackAMole mode is off. A dead unit that is still active answers false.
    SpawnTrappedEffect(*u, true, [self] {
      Unit* s = self.Get();
      if (!s || !s->gameObject()->activeInHierarchy()) return true;
      const CharacterMovement* m = s->MyCharacterMovement();
      const bool free = m && m->CanMove() && !s->InGround() && s->MyStats() && s->MyStats()->hp > 0;
      return free && !CharacterMovement::WackAMoleMode();
    });
    if (Engine::BoxCollider* box = u->MyHitBox()) {
      const float offset = u->MyStats() ? u->MyStats()->inGroundYHitBoxOffset : 0.f;
      // The centre sits at half the height plus the offset: height 2 and offset -0.5 give 0.5.
      // OnStateExit drops the offset again, giving 1.
      box->center = {box->center.x, box->size.y * 0.5f + offset, box->center.z};
    }
  }
  UnitCombat* uc = u->MyCombat();
  const Core::AttackInstance* received = uc ? uc->enemyAttackInstance.get() : nullptr;
  // Runs the on-hit hooks of the attack that was received, after the state is set up, so they act
  // on a unit already marked as in the ground.
  if (received && received->Attacker() && received->AttackConfig()) {
    std::vector<Core::IOnAttackHit*> hooks;
    if (received->AttackConfig()->TryGetModules(hooks))
      for (auto* h : hooks) h->OnAttackHit(received->Attacker(), uc);
  }
}

void B::InGroundState::OnStateUpdate() {
  Unit* u = unit();
  CharacterMovement* m = movement();
  if (!u || !m) return;
  m->Velocity.x = 0;
  m->Velocity.z = 0;
  // Keeps a downward speed of at least 10: 3 becomes -10, while -15 stays. All three components
  // must be set before UpdateMove uses them.
  m->Velocity.y = std::min(m->Velocity.y, -10.f);
  timer -= Engine::Time::deltaTime();
  u->BreakFromGrapple();
  m->UpdateMove(true);
  // Only the flag is cleared; the state isn't changed from here.
  if (timer < 0)
    if (AnimatorController* a = bridge()) a->InGround = false;
}

void B::InGroundState::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  Unit* u = unit();
  if (!u) return;
  if (CharacterVisual* v = u->MyCharacterVisual()) v->BlockImmuneEffect(false);
  if (Engine::BoxCollider* box = u->MyHitBox()) box->center = {box->center.x, box->size.y * 0.5f, box->center.z};
}

void B::SetInteractionWithMask(Unit& unit, bool enable) {
  // Passing true includes inactive children, so parts switched on later match the rest. Switching
  // off sets None, whatever a renderer had before.
  for (auto* r : unit.gameObject()->GetComponentsInChildren<Engine::SpriteRenderer>(true))
    r->maskInteraction = enable ? Engine::SpriteMaskInteraction::VisibleOutsideMask : Engine::SpriteMaskInteraction::None;
}

void B::TrappedHitState::OnStateEnter(bool isRepeating) {
  GetHitState::OnStateEnter(isRepeating);
  if (Unit* u = unit()) SetInteractionWithMask(*u, true);
  if (CharacterMovement* m = movement()) m->StopConstantSpeed(false);
}

void B::TrappedHitState::OnStateUpdate() {
  GetHitState::OnStateUpdate();
  // Once the flag is cleared, each update renews a short immunity, which covers the rest of the
  // hit state and runs out soon after it.
  if (AnimatorController* a = bridge(); a && !a->InGround)
    if (Unit* u = unit()) u->SetImmune(0.1f);
}

void B::TrappedHitState::OnStateExit(bool isRepeating) {
  GetHitState::OnStateExit(isRepeating);
  if (Unit* u = unit()) SetInteractionWithMask(*u, false);
}

void B::StandUpFromTrap::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  Unit* u = unit();
  if (!u) return;
  // Clears the flag here too, for a unit that stands up before the timer of InGroundState has run
  // out.
  if (AnimatorController* a = bridge()) a->InGround = false;
  u->ResetImmune();
  if (!isRepeating)
    if (CharacterMovement* m = movement()) m->StopConstantSpeed(false);
}

void B::StandUpFromTrap::OnStateUpdate() {
  Unit* u = unit();
  if (!u) return;
  // Only a living unit is shielded and has its hit reset while it rises; one at zero hp gets
  // neither.
  if (u->MyStats() && u->MyStats()->hp > 0) {
    u->SetImmune(0.1f);
    if (AnimatorController* a = bridge()) a->ResetHit(true);
  }
  // An airborne unit is moved until it lands; a grounded one stays where it is.
  if (CharacterMovement* m = movement(); m && !m->Grounded()) m->UpdateMove(true);
}

void B::StandUpFromTrap::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  // Ends the block on external force that InGroundState set on entry.
  if (CharacterMovement* m = movement()) m->CanUseExternalForce = true;
  if (Unit* u = unit()) SetInteractionWithMask(*u, false);
}

void B::TrappedDespawn::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  if (Unit* u = unit())
    if (Core::IDyingHandler* d = u->MyDyingHandler()) d->Die();
}

}  // namespace Core::Character
