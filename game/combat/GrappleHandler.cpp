/*
 * Carries out the hold between two units; the same class serves as holder and as victim.
 * GrappleEnemy turns a recently remembered candidate into grappledEnemy and enters the holder in
 * the victim's Attackers. A routine on the holder then places the victim each frame, while one on
 * the victim ends the hold on time or on enough input. Since the link is stored on both sides,
 * StopGrapple on the holder undoes both, and BreakFromGrapple on the victim calls it holder by
 * holder. References to handlers can go empty, so they are resolved before use.
 */
#include "game/combat/GrappleHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/ComboGrab.h"
#include "game/core/MonoExtensions.h"
#include "game/fx/EffectManager.h"

namespace Core {

// Gives null for no unit and also for a handler of another class.
GrappleHandler* GrappleHandlerOf(const Character::Unit* u) {
  return u ? dynamic_cast<GrappleHandler*>(u->MyGrappleHandler()) : nullptr;
}

ENGINE_REGISTER_CLASS(GrappleHandler, "Core.GrappleHandler");

using Character::Unit;

namespace {
float Now() { return Engine::Time::time(); }
// Without a game service the level counts as an ordinary one.
bool BonusLevel(const Engine::Component* near) {
  auto* game = Engine::ServiceRegistry::Find<Character::IGameService>(near);
  return game && game->IsBonusLevel();
}
// Falls back to 1, facing right, when the unit or its movement is missing, as with an item.
float VisualX(const Unit* u) {
  const Character::CharacterMovement* m = u ? u->MyCharacterMovement() : nullptr;
  return m ? m->currentVisualDirection.x : 1.f;
}
}  // namespace

GrappleHandler::GrappleHandler() = default;
// Copies the configuration only. The current hold, the holders, timers and routines start empty,
// because a copied link would claim a victim whose holder list does not know the copy. A new
// configured field has to be added here as well as in VisitFields.
GrappleHandler::GrappleHandler(const GrappleHandler& o)
    : Engine::Component(o),
      multipleGrabGlobalData(o.multipleGrabGlobalData),
      GrappleTypeSingle(o.GrappleTypeSingle),
      GrappleTypeMultiGrappled(o.GrappleTypeMultiGrappled),
      WalkingModeSingle(o.WalkingModeSingle),
      WalkingModeMultiGrapple(o.WalkingModeMultiGrapple),
      PositionFixModeSingle(o.PositionFixModeSingle),
      PositionFixModeMultiGrappled(o.PositionFixModeMultiGrappled),
      IsItem(o.IsItem),
      defaultGrappledRightOffset(o.defaultGrappledRightOffset),
      defaultGrappledAboveOffset(o.defaultGrappledAboveOffset),
      defaultGrappleRightOffset(o.defaultGrappleRightOffset),
      defaultGrappleAboveOffset(o.defaultGrappleAboveOffset),
      GrappleOffset(o.GrappleOffset),
      MaxGrappledByEnemies(o.MaxGrappledByEnemies),
      MaxGrappleWithAllies(o.MaxGrappleWithAllies),
      isPlayer(o.isPlayer),
      wiggleArrows(o.wiggleArrows),
      allowBreakFromGrapple(o.allowBreakFromGrapple) {}
GrappleHandler::~GrappleHandler() = default;

void GrappleHandler::VisitFields(Engine::FieldVisitor& v) {
  Engine::Component::VisitFields(v);
  v.Field("multipleGrabGlobalData", multipleGrabGlobalData);
  v.Field("GrappleTypeSingle", GrappleTypeSingle);
  v.Field("GrappleTypeMultiGrappled", GrappleTypeMultiGrappled);
  v.Field("WalkingModeSingle", WalkingModeSingle);
  v.Field("WalkingModeMultiGrapple", WalkingModeMultiGrapple);
  v.Field("PositionFixModeSingle", PositionFixModeSingle);
  v.Field("PositionFixModeMultiGrappled", PositionFixModeMultiGrappled);
  v.Field("IsItem", IsItem);
  v.Field("defaultGrappledRightOffset", defaultGrappledRightOffset);
  v.Field("defaultGrappledAboveOffset", defaultGrappledAboveOffset);
  v.Field("defaultGrappleRightOffset", defaultGrappleRightOffset);
  v.Field("defaultGrappleAboveOffset", defaultGrappleAboveOffset);
  v.Field("GrappleOffset", GrappleOffset);
  v.Field("MaxGrappledByEnemies", MaxGrappledByEnemies);
  v.Field("MaxGrappleWithAllies", MaxGrappleWithAllies);
  v.Field("isPlayer", isPlayer);
  v.Field("wiggleArrows", wiggleArrows);
  v.Field("allowBreakFromGrapple", allowBreakFromGrapple);
}

void GrappleHandler::Awake() {
  if (!IsItem) unit_ = GetComponentInParent<Unit>(true);
  if (!multipleGrabGlobalData) {
    Engine::Transform* parent = transform()->parent();
    Engine::Log::Error("Multiple grab global data missing on: {}", parent ? parent->gameObject()->name() : gameObject()->name());
    return;
  }
  // The unit has to be looked up before this, as ComboGrab receives it. When the shared data is
  // missing comboGrab_ stays null, which is why its users test it.
  comboGrab_ = std::make_unique<Ombrak::MultipleGrab::ComboGrab>(multipleGrabGlobalData, unit_.Get());
}

void GrappleHandler::OnDestroy() {
  // Nobody keeps holding a handler that is gone, nor is held by one.
  StopGrapple(false);
  // The holders' links are cleared directly, without their StopGrapple. Each holder's placing
  // routine finds no victim on its next step, resets IsHoldingEnemy and ends.
  for (GrappleHandler* a : LiveAttackers())
    if (a->grappledEnemy.Get() == this) a->grappledEnemy = nullptr;
  Attackers.clear();
}

// ---- queries -------------------------------------------------------------------------------

Unit* GrappleHandler::unit() const {
  if (IsItem) return nullptr;
  // Fills the cache on demand, so a call before Awake or after the cached unit was lost still
  // searches the parents.
  if (!unit_) const_cast<GrappleHandler*>(this)->unit_ = GetComponentInParent<Unit>(true);
  return unit_.Get();
}
Character::IUnit* GrappleHandler::UnitSuperior() const { return unit(); }

// Builds a fresh list in the order of grabbing, without destroyed holders. Callers can therefore
// loop over it while StopGrapple changes Attackers, and front() is the earliest holder still
// alive.
std::vector<GrappleHandler*> GrappleHandler::LiveAttackers() const {
  std::vector<GrappleHandler*> out;
  for (auto& a : Attackers)
    if (GrappleHandler* h = a.Get()) out.push_back(h);
  return out;
}

// During the start delay a victim already has holders but does not yet count as grappled. Code
// that must see such holders too asks LiveAttackers instead.
bool GrappleHandler::IsGrappled() const { return !LiveAttackers().empty() && Now() >= GrappleStartTime; }

GrappleHandler* GrappleHandler::EnemyToGrapple() const {
  // A candidate older than CandidateLifetime counts as none, so a meeting long past cannot turn
  // into a grab.
  GrappleHandler* c = grapplableEnemyFound.handler.Get();
  return c && Now() - grapplableEnemyFound.time < CandidateLifetime ? c : nullptr;
}

void GrappleHandler::SetEnemyToGrapple(IGrappleHandler* candidate) {
  if (IsGrappled() || IsGrappling() || Character::CharacterMovement::WackAMoleMode()) return;
  // A null candidate or a handler of another class is stored as an empty reference, which clears
  // the previous candidate.
  grapplableEnemyFound = {Engine::Ref<GrappleHandler>(dynamic_cast<GrappleHandler*>(candidate)), Now()};
}

// Counts the holders of the victim that this handler holds, itself included, and not the victims;
// 0 when it holds nobody.
int GrappleHandler::GrabCount() const {
  GrappleHandler* v = grappledEnemy.Get();
  return v ? static_cast<int>(v->LiveAttackers().size()) : 0;
}

namespace {
GrappleHandler::walkingMode ModeOf(const GrappleHandler& h) {
  // A count of 0 also takes the single mode, so the answer is defined for a unit that holds
  // nobody.
  return h.GrabCount() < 2 ? h.WalkingModeSingle : h.WalkingModeMultiGrapple;
}
}  // namespace

bool GrappleHandler::CanMove() const {
  auto m = ModeOf(*this);
  return m == walkingMode::RotateAndMove || m == walkingMode::Move;
}
bool GrappleHandler::CanRotate() const {
  auto m = ModeOf(*this);
  return m == walkingMode::RotateAndMove || m == walkingMode::Rotate;
}

// While the unit is held this moves along with the clock, so the time since the last grapple reads
// as 0 until the hold ends.
float GrappleHandler::LastGrappledTime() const { return IsGrappled() ? Now() : lastGrappledTime; }

bool GrappleHandler::CanFallBack(int hitsLimit) const {
  Unit* u = unit();
  auto attackers = LiveAttackers();
  GrappleHandler* first = attackers.empty() ? nullptr : attackers.front();
  // A victim that frees itself by input is not dropped by the hit limit while its first holder
  // allows breaking free, however many hits it has taken.
  if (u && u->MyStats() && u->MyStats()->useInputToRelease && first && first->allowBreakFromGrapple) return false;
  return recivedHits >= hitsLimit;
}

GrappleHandler::Direction GrappleHandler::GetDirectionFromEnemy(const Character::IUnit& grabbedUnit) const {
  Unit* u = unit();
  // An item has no unit and uses its own transform. Equal x counts as Left.
  const float x = u ? u->UnitPosition().x : transform()->position().x;
  return x > grabbedUnit.UnitPosition().x ? Direction::Right : Direction::Left;
}

Character::IUnitSubordinate* GrappleHandler::FirstAttacker() const {
  auto a = LiveAttackers();
  return a.empty() ? nullptr : a.front();
}

Character::IUnit* GrappleHandler::HeldUnit() const {
  GrappleHandler* v = grappledEnemy.Get();
  return v ? v->unit() : nullptr;
}

void GrappleHandler::SetHeldVisible(bool visible) {
  if (auto* held = dynamic_cast<Unit*>(HeldUnit())) held->SetVisible(visible);
}

// ---- the grab check ------------------------------------------------------------------------

ICombatUnit* GrappleHandler::GrappleUnit() const {
  Unit* u = unit();
  return u ? u->MyCombat() : nullptr;
}

// Judges this handler as the one to be held and the argument as the holder: immunity, hit state
// and MaxGrappledByEnemies are read here, weapon, grab types and MaxGrappleWithAllies from the
// other. The roles are not symmetric, so swapping the two can change the answer.
bool GrappleHandler::CanBeGrappled(IGrappleHandler* other) {
  auto* h = dynamic_cast<GrappleHandler*>(other);
  if (!h) return false;
  // An item as argument passes before the later checks, so this unit's immunity and limits do not
  // count against it.
  if (h->IsItem) return true;
  Unit* vu = unit();
  Unit* hu = h->unit();
  if (IsGrappling() || IsInComboGrabAttack) return false;
  if ((hu && hu->UnitPosition().y > 0.5f) || (vu && vu->UnitPosition().y > 0.5f)) return false;
  if (vu && (vu->IsImmune() || vu->IsGrabImmune())) return false;
  if (Character::CharacterMovement::ChaseMode) return false;
  if (hu && hu->Animator() && hu->Animator()->HasWeapon) return false;
  if (vu && vu->Animator() && (vu->Animator()->IsHit || vu->Animator()->InGround)) return false;
  if (MaxGrappledByEnemies == 0 || h->MaxGrappleWithAllies == 0) return false;
  const auto holders = LiveAttackers();
  const size_t n = holders.size();
  if (n == 0) return h->GrappleTypeSingle != grappleType::None;
  if (n == 1) {
    if (MaxGrappledByEnemies == 1 || h->MaxGrappleWithAllies == 1 || h->GrappleTypeMultiGrappled == grappleType::None)
      return false;
    // A second holder comes from the other side (or level with the victim).
    const float a = holders.front()->transform()->position().x;
    const float v = transform()->position().x;
    const float g = h->transform()->position().x;
    // With the holder at 1 and the victim at 2, a newcomer at 3 gives (-1) * (-1) = 1 and may
    // join, while one at 1.5 gives (-1) * 0.5 = -0.5 and is refused.
    return (a - v) * (v - g) >= 0;
  }
  // From two holders on the side no longer matters, only whether one more fits both limits: with
  // limits of 3, two holders leave room and three do not.
  return float(n) < h->MaxGrappleWithAllies && float(n) < MaxGrappledByEnemies;
}

// ---- holder side ---------------------------------------------------------------------------

void GrappleHandler::GrappleEnemy(float time, bool fixPosition, GrappleAnimationVariant v, bool instant) {
  // A handler that already holds someone only renews that hold; a remembered candidate is ignored.
  if (GrappleHandler* held = grappledEnemy.Get()) {
    // Renewal: a time of 0 or less is the default hold; a held prop's default is until released.
    variant = v;
    double hold = time;
    if (hold <= 0) {
      Unit* hu = held->unit();
      hold = hu && hu->MyStats() ? hu->MyStats()->grappleDefaultTime : ItemHoldTime;
    }
    // The new deadline is now plus hold, so a renewal replaces the time left and does not add to
    // it.
    held->GetGrappled(hold);
    held->variant = v;
    return;
  }
  GrappleHandler* victim = EnemyToGrapple();
  // Nothing here repeats CanBeGrappled, so a caller that wants its limits kept has to ask before;
  // a forced grab relies on this.
  if (!victim || IsGrappled()) return;
  variant = v;
  victim->variant = v;
  grappledEnemy = victim;
  Unit* vu = victim->unit();
  // Presses made before the grab must not count towards the release.
  if (vu && vu->MyController()) vu->MyController()->InputCount = 0;
  // Has to run before this holder is entered, while the list still tells whether it is the first.
  // A later holder leaves the start time alone.
  if (victim->LiveAttackers().empty()) victim->GrappleStartTime = Now() + (instant ? 0.f : GrappleStartDelay);
  std::erase_if(victim->Attackers, [](auto& r) { return !r.Get(); });
  victim->Attackers.emplace_back(this);
  // An item is held for ItemHoldTime whatever was asked. For a unit, 0 or less means its own
  // default, or 2 without stats.
  double hold = time;
  if (!vu)
    hold = ItemHoldTime;
  else if (hold <= 0)
    hold = vu->MyStats() ? vu->MyStats()->grappleDefaultTime : 2.0;
  victim->GetGrappled(hold);
  // Only a sole holder starts placing the victim, so a second one does not pull it towards another
  // target.
  if (victim->LiveAttackers().size() <= 1) FixGrappleEnemyPosition(0.1f, fixPosition, true, true, true, true, true);
}

void GrappleHandler::StopGrapple(bool repositionAtBottom) {
  GrappleHandler* victim = grappledEnemy.Get();
  if (!victim) {
    grappledEnemy = nullptr;
    return;
  }
  if (comboGrab_) comboGrab_->StopGrapple();
  // Removes this holder and any destroyed ones. If others remain, the victim's controller, hit
  // count and countdown below stay as they are.
  std::erase_if(victim->Attackers, [this](auto& r) { return !r.Get() || r.Get() == this; });
  Unit* vu = victim->unit();
  const bool nobodyLeft = victim->LiveAttackers().empty();
  if (vu && nobodyLeft) {
    // The placing routine keeps the controller off during the hold, so it must come back on when
    // the last holder lets go.
    if (auto* cc = vu->MyCharacterController()) cc->SetEnabled(true);
    victim->recivedHits = 0;
  }
  if (nobodyLeft) victim->StopCountdown();
  ShowArrows(false);
  victim->ShowArrows(false);
  victim->lastGrappledTime = Now();
  if (vu) {
    if (repositionAtBottom)
      if (auto* visual = vu->MyCharacterVisual()) visual->RepositionAtBottom();
    // Undoes the rotation that the placing routine copied from GrappleOffset.
    vu->transform()->SetLocalRotation(Engine::Quaternion::identity());
  }
  // With the link gone, a placing routine still running ends itself on its next step.
  grappledEnemy = nullptr;
}

Engine::Vector3 GrappleHandler::PlacementOffset() const {
  GrappleHandler* victim = grappledEnemy.Get();
  if (!victim) return {};
  // The above offsets apply only to a sole holder of type Above; once a second one joins, the
  // right offsets are used.
  const bool single = victim->LiveAttackers().size() == 1;
  Engine::Vector3 o = single && GrappleTypeSingle == grappleType::Above
                          ? defaultGrappleAboveOffset + victim->defaultGrappledAboveOffset
                          : defaultGrappleRightOffset + victim->defaultGrappledRightOffset;
  return o;
}

namespace {

// The time must be above 0 because the routine divides by it; FixGrappleEnemyPosition passes
// 0.0001 for 0 or less.
struct FixArgs {
  float time;
  bool fixPos, followX, followY, followZ, fixRotation, moveAttacker;
};

// Closes the gap between the two over args.time, then pins the victim to the target until the hold
// ends. Both handlers are resolved again after each wait, since either can vanish meanwhile. The
// fix mode is read once at the start, so a holder who joins later does not change it.
Engine::Routine FixGrappleEnemyPositionsCO(Engine::Ref<GrappleHandler> holderRef, FixArgs args) {
  float shakeX = 0;
  float sign = 1;
  int lastCount = 0;
  GrappleHandler* holder = holderRef.Get();
  if (!holder) co_return;
  GrappleHandler* victim0 = holder->grappledEnemy.Get();
  const bool single = victim0 && victim0->LiveAttackers().size() == 1;
  const auto mode = single ? holder->PositionFixModeSingle : holder->PositionFixModeMultiGrappled;
  // The part of the gap each side covers: medianPoint splits a gap of 2 into 1 and 1. With none
  // both stand still until p reaches 1, and then the victim is set onto the target.
  float wHolder = 0, wVictim = 0;
  switch (mode) {
    case GrappleHandler::positionFixMode::medianPoint: wHolder = wVictim = 0.5f; break;
    case GrappleHandler::positionFixMode::AttackerToVictim: wHolder = 1; break;
    case GrappleHandler::positionFixMode::VictimToAttacker: wVictim = 1; break;
    case GrappleHandler::positionFixMode::none: break;
  }
  float p = 0;
  for (;;) {
    holder = holderRef.Get();
    GrappleHandler* victim = holder ? holder->grappledEnemy.Get() : nullptr;
    if (!holder) co_return;
    if (!victim) {
      holder->IsHoldingEnemy = false;
      co_return;
    }
    if (Engine::Time::timeScale() == 0) {
      co_await Engine::NextFrame();
      continue;
    }
    Unit* vu = victim->unit();
    // Repeated each frame, so the controller is off again even if other code has enabled it.
    if (vu)
      if (auto* cc = vu->MyCharacterController()) cc->SetEnabled(false);
    holder->IsHoldingEnemy = true;
    if (vu && vu->MyStats() && vu->MyStats()->useInputToRelease && vu->MyController()) {
      const int k = vu->MyController()->InputCount;
      if (k != lastCount) {
        // Each change of the press count shifts the victim sideways, in alternating directions.
        // The step grows within limits: 1 press gives 0.0025, raised to 0.005; 10 give 0.025; from
        // 22 on it stays at 0.055.
        shakeX += std::clamp(0.0025f * float(k), 0.005f, 0.055f) * sign;
        sign = -sign;
        lastCount = k;
      }
    }
    Engine::Vector3 target = holder->transform()->position();
    if (Engine::Transform* offset = holder->GrappleOffset.Get()) {
      // Putting the marker back on the holder first keeps the local offset from adding up frame
      // after frame.
      offset->SetPosition(holder->transform()->position());
      offset->SetLocalPosition(offset->localPosition() + holder->PlacementOffset());
      target = offset->position();
    } else {
      // Without its marker the offset is mirrored with the holder's facing, as the flipped marker is.
      Engine::Vector3 o = holder->PlacementOffset();
      if (VisualX(holder->unit()) < 0) o.x = -o.x;
      target = target + o;
    }
    // The victim's controller is off while it is held: held high and behind by a holder at the
    // street's back, it would hang in the wall and drop behind it when let go. It is held within
    // the stage's depth band, as far from its edges as the enemies keep.
    if (auto* bounds = Engine::ServiceRegistry::Find<Core::Character::IStageBounds>(holder)) {
      // A band from 0 to 4 allows 0.5 to 3.5. In a band narrower than 1, near would exceed far,
      // which std::clamp does not permit, so z is then left alone.
      const float near = bounds->DepthMinZ() + 0.5f, far = bounds->DepthMaxZ() - 0.5f;
      if (near <= far) target.z = std::clamp(target.z, near, far);
    }
    const Engine::Vector3 victimPos = victim->transform()->position();
    Engine::Vector3 move;
    if (p < 1) {
      const float dt = Engine::Time::deltaTime();
      // Each frame covers a share of the gap still left, so a moving target is also met when p
      // reaches 1. With a time of 0.1 and frames of 0.025 the step is 0.25, and the shares are a
      // quarter, a third, a half and all of the rest.
      float step = dt / args.time;
      if (p + step > 1) step = 1 - p;
      const Engine::Vector3 share = (target - victimPos) * (step / (1 - p));
      move = share * wVictim;
      // The holder goes against the victim's direction, hence the minus, and moves through its
      // controller so that collisions still apply to it.
      if (args.moveAttacker)
        if (Unit* hu = holder->unit())
          if (auto* cc = hu->MyCharacterController(); cc && cc->IsEnabled() && cc->gameObject()->activeInHierarchy())
            cc->Move(share * -wHolder);
      p = std::min(p + dt / args.time, 1.f);
    } else {
      // Leaves the victim at the target minus shakeX, so the shifts from key presses show only in
      // this phase.
      move = target - (victimPos + Engine::Vector3{shakeX, 0, 0});
    }
    if (args.fixPos) {
      if (vu) {
        if (args.fixRotation)
          if (Engine::Transform* offset = holder->GrappleOffset.Get()) vu->transform()->SetRotation(offset->rotation());
        const Engine::Vector3 masked{args.followX ? move.x : 0, args.followY ? move.y : 0, args.followZ ? move.z : 0};
        vu->transform()->SetPosition(vu->transform()->position() + masked);
      } else if (Engine::Transform* parent = victim->transform()->parent()) {
        // A held item has no unit to move; its parent goes straight to the target, without easing
        // or the follow flags.
        parent->SetPosition(target);
      }
    }
    co_await Engine::NextFrame();
  }
}

// Ends the hold in one of two ways. A victim with useInputToRelease has no time limit here and
// needs more presses than inputCountToRelease: with 10, the 11th frees it. Other victims wait for
// breakFromGrappleTime.
Engine::Routine BreakFromGrappleCountdown(Engine::Ref<GrappleHandler> victimRef) {
  GrappleHandler* victim = victimRef.Get();
  Unit* vu = victim ? victim->unit() : nullptr;
  if (vu && vu->MyStats() && vu->MyStats()->useInputToRelease) {
    Engine::Ref<Unit> unitRef(vu);
    // Also wakes when the unit, its controller or its stats are gone, so the routine cannot wait
    // forever on a missing object.
    co_await Engine::WaitUntil([unitRef] {
      Unit* u = unitRef.Get();
      return !u || !u->MyController() || !u->MyStats() ||
             u->MyController()->InputCount > u->MyStats()->inputCountToRelease;
    });
    victim = victimRef.Get();
    vu = unitRef.Get();
    if (!victim || !vu) co_return;
    // The push needs the list of holders, which BreakFromGrapple empties. The short grab immunity
    // makes CanBeGrappled refuse a new grab straight afterwards.
    EffectManager::PushBackEnemies(vu, victim->LiveAttackers());
    vu->SetGrabImmune(0.2f);
    victim->BreakFromGrapple();
    co_return;
  }
  for (;;) {
    victim = victimRef.Get();
    if (!victim) co_return;
    if (victim->CountdownExpired()) {
      victim->BreakFromGrapple();
      co_return;
    }
    // Hits and renewals move the deadline during the wait, so it is tested again afterwards: if it
    // went from 5 to 7, the routine wakes at 5 and waits 2 more.
    co_await Engine::WaitForSeconds(float(victim->breakFromGrappleTime - double(Now())));
  }
}

}  // namespace

bool GrappleHandler::CountdownExpired() const { return double(Now()) >= breakFromGrappleTime; }

void GrappleHandler::FixGrappleEnemyPosition(float time, bool fixPos, bool followX, bool followY, bool followZ,
                                             bool fixRotation, bool moveAttacker) {
  if (Engine::Transform* offset = GrappleOffset.Get()) offset->SetLocalPosition({0, 0, 0});
  MonoExtensions::PlayUniqueCoroutine(
      this, FixEnemyPositionCoroutine,
      FixGrappleEnemyPositionsCO(Engine::Ref<GrappleHandler>(this),
                                 {time > 0 ? time : 0.0001f, fixPos, followX, followY, followZ, fixRotation, moveAttacker}));
}

// Ends only the placing. The hold stays, and so does the victim's disabled controller, until
// StopGrapple. IsHoldingEnemy is reset here because the stopped routine no longer can.
void GrappleHandler::StopFixingEnemyPosition() {
  if (FixEnemyPositionCoroutine) StopRoutine(FixEnemyPositionCoroutine);
  FixEnemyPositionCoroutine = {};
  IsHoldingEnemy = false;
}

void GrappleHandler::LockGrappledEnemyPosition() {
  if (FixEnemyPositionCoroutine) {
    Engine::RoutineHandle copy = FixEnemyPositionCoroutine;
    StopRoutine(copy);
  }
  IsHoldingEnemy = false;
}

// ---- victim side ---------------------------------------------------------------------------

void GrappleHandler::GetGrappled(double time) {
  // Does nothing while the start delay runs, so a delayed grab does not turn the victim here,
  // whereas an instant one or a later renewal does.
  FaceAttackerDuringGrapple();
  const auto holders = LiveAttackers();
  if (isPlayer && wiggleArrows) {
    bool show = true;
    for (GrappleHandler* h : holders) {
      Unit* hu = h->unit();
      show = !(hu && hu->dontShowWiggleArrowsWhenGrabbed);
    }
    ShowArrows(show);
  }
  if (holders.size() > 1 && comboGrab_) comboGrab_->OnMultipleGrab(unit());
  // A unit that gets held first lets go of its own victim.
  StopGrapple(false);
  if (Unit* u = unit(); u && u->Animator()) u->Animator()->Dizzy = false;
  breakFromGrappleTime = double(Now()) + time;
  GrappleHandler* first = holders.empty() ? nullptr : holders.front();
  // A running countdown is kept, as it reads the new deadline by itself. In a bonus level, or when
  // the first holder forbids breaking free, none is started and the deadline alone ends nothing.
  if (!BreakFromGrappleCountdownCoroutine.IsRunning() && !BonusLevel(this) && first && first->allowBreakFromGrapple)
    BreakFromGrappleCountdownCoroutine = StartRoutine(BreakFromGrappleCountdown(Engine::Ref<GrappleHandler>(this)));
}

void GrappleHandler::StopCountdown() {
  if (BreakFromGrappleCountdownCoroutine) StopRoutine(BreakFromGrappleCountdownCoroutine);
  BreakFromGrappleCountdownCoroutine = {};
}

void GrappleHandler::BreakFromGrapple() {
  // During a combo grab attack the request is dropped and the hold goes on, whoever asked.
  if (IsInComboGrabAttack) return;
  StopCountdown();
  if (comboGrab_) comboGrab_->StopGrapple();
  // Each StopGrapple normally takes one holder off the list. The bound of 8 keeps the loop finite
  // if a listed holder no longer points at this victim, and the clear below drops such leftovers.
  for (int guard = 0; guard < 8; ++guard) {
    auto holders = LiveAttackers();
    if (holders.empty()) break;
    holders.front()->StopGrapple(false);
  }
  Attackers.clear();
  ShowArrows(false);
  lastGrappledTime = Now();
  if (Unit* u = unit(); u && u->MyController()) u->MyController()->InputCount = 0;
  recivedHits = 0;
  IsInComboGrabAttack = false;
}

void GrappleHandler::SetBreakFromGrappleTime(float time) {
  breakFromGrappleTime = double(Now()) + time;
  // CanFallBack compares this count with the hit limit, so one call has to stand for one hit.
  recivedHits += 1;
  ShowArrows(false);
}

void GrappleHandler::FaceAttackerDuringGrapple() {
  if (!IsGrappled()) return;
  auto holders = LiveAttackers();
  if (!holders.empty()) FaceAttackerDuringGrapple(holders.front());
}

void GrappleHandler::FaceAttackerDuringGrapple(GrappleHandler* handler) {
  Unit* u = unit();
  if (!u || !handler || !u->MyCharacterMovement()) return;
  // Goes by the holder's facing, not by positions: a holder facing right turns the victim left, so
  // the two look at each other.
  if (VisualX(handler->unit()) > 0)
    u->MyCharacterMovement()->ForceFlipToLeft();
  else
    u->MyCharacterMovement()->ForceFlipToRight();
}

void GrappleHandler::FaceToUnit(Unit* other) {
  Unit* u = unit();
  if (!u || !other || !u->MyCharacterMovement()) return;
  if (VisualX(other) > 0)
    u->MyCharacterMovement()->ForceFlipToLeft();
  else
    u->MyCharacterMovement()->ForceFlipToRight();
}

// Skips the holders' dontShowWiggleArrowsWhenGrabbed, but a handler that is not a player's still
// shows nothing.
void GrappleHandler::ForceToShowWiggleArrows() { ShowArrows(true); }

void GrappleHandler::ShowArrows(bool show) {
  if (!isPlayer) return;
  if (Engine::GameObject* arrows = wiggleArrows.Get()) arrows->SetActive(show);
}

// GetGrappled already drops the victim's own hold, but during the start delay the victim can still
// grab someone, as IsGrappled is false. Such a hold is ended here once the delay is over.
void GrappleHandler::LateUpdate() {
  // Held and holding at once lasts one frame at most.
  if (IsGrappled() && IsGrappling()) StopGrapple(false);
}

}  // namespace Core
