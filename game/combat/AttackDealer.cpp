/*
 * Runs a hitbox: it holds the attack in use, switches the trigger box on and off, and works out on
 * whose behalf it strikes. Timed work happens in routines, and the enabling and disabling ones
 * share MinimumColliderActiveTime, so a switch-off request waits out the minimum window. An
 * external user, when set, takes the place of the owning unit for team, layer and player slot. A
 * thrown unit uses this to strike for its thrower until the flight ends or is reset.
 */
#include "game/combat/AttackDealer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/ICombatUnit.h"
#include "game/combat/IGrappleHandler.h"
#include "game/combat/SetCollider.h"
#include "game/combat/Toss.h"

namespace Core {


ICombatUnit* AttackDealer::externalUser() const { return AsUnit(externalUser_); }

ICombatUnit* AttackDealer::unit() const {
  // The cached unit is tried first; once it no longer resolves, the parents are searched again and
  // the result is cached.
  if (auto* u = AsUnit(_unit)) return u;
  if (!gameObject()) return nullptr;
  auto* u = gameObject()->GetComponentInParent<ICombatUnit>(true);
  if (u) _unit = u->UnitComponent();
  return u;
}

void AttackDealer::SetUnitCache(ICombatUnit* u) { _unit = u ? u->UnitComponent() : nullptr; }

bool AttackDealer::LookingRight() const {
  auto* u = unit();
  return u && u->VisualDirectionX() > 0;
}
IGrappleHandler* AttackDealer::GrappledEnemy() const {
  auto* u = unit();
  auto* g = u ? u->GrappleHandler() : nullptr;
  return g ? g->GrappledEnemy() : nullptr;
}
bool AttackDealer::IsGrappling() const {
  auto* u = unit();
  return u && u->IsGrappling();
}
Character::IPlayerSlotCredit* AttackDealer::MyPlayerSlot() const {
  // The external user comes first, so hits by a thrown unit are credited to the thrower's slot.
  if (auto* e = externalUser()) return e->UnitPlayerSlot();
  auto* u = unit();
  return u ? u->UnitPlayerSlot() : nullptr;
}
const AttackInstance* AttackDealer::EnemyAttackInstance() const {
  auto* u = unit();
  return u ? u->EnemyAttackInstance() : nullptr;
}
Character::Team* AttackDealer::MyTeam() const {
  if (auto* e = externalUser()) return e->UnitTeam();
  auto* u = unit();
  return u ? u->UnitTeam() : nullptr;
}
int AttackDealer::MyUnitLayer() const {
  if (auto* e = externalUser()) return e->UnitComponent()->gameObject()->layer();
  auto* u = unit();
  if (u) return u->UnitComponent()->gameObject()->layer();
  return gameObject() ? gameObject()->layer() : 0;
}

const Character::IAttackConfiguration* AttackDealer::CurrentConfig() const { return attackConfig.get(); }
Character::IUnit* AttackDealer::DealerUnit() const { return unit(); }

void AttackDealer::SetAttackConfig(std::shared_ptr<Core::AttackConfig> value) {
  attackConfig = (value && value->IsValid()) ? std::move(value) : nullptr;
  // The flag describes the attack in use, so a hit by the previous one must not carry over.
  didLastAttackHit = false;
}

bool AttackDealer::ColliderOn() const {
  auto* c = AttackCollider.Get();
  return c && c->IsEnabled();
}

void AttackDealer::SwitchCollider(bool on) {
  if (auto* c = AttackCollider.Get()) c->SetEnabled(on);
}

void AttackDealer::OnSetCollider() { StartRoutine(SetColliderRoutine()); }

Engine::Routine AttackDealer::SetColliderRoutine() {
  if (fakeMiss) co_return;
  co_await Engine::NextFrame();
  if (!attackConfig) {
    Engine::Log::Warning("no attack config! {}", gameObject()->name());
    // Gives a late attack up to nine more frames to arrive, then gives up without running hooks.
    for (int i = 0; i < 9 && !attackConfig; ++i) co_await Engine::NextFrame();
    if (!attackConfig) co_return;
  }
  auto cfg = attackConfig;  // the hooks may swap the attack
  std::vector<IOnSetCollider*> hooks;
  if (cfg->TryGetModules(hooks))
    for (auto* h : hooks) h->OnSetCollider(this);
}

void AttackDealer::EnableAttackCollider(float time) { StartRoutine(EnableRoutine(time)); }

Engine::Routine AttackDealer::EnableRoutine(float time) {
  if (fakeMiss) co_return;
  SwitchCollider(true);
  float now = Engine::Time::time();
  MinimumColliderActiveTime = now + Engine::Time::fixedDeltaTime() + 0.01f;
  // The window never falls below one physics step plus 0.01 s, so physics gets a chance to see the
  // box. With a step of 0.02 s, a time of 0.01 lasts 0.03 s, while 0.2 stays 0.2.
  float end = std::max(MinimumColliderActiveTime, now + time);
  for (;;) {
    if (Engine::Time::time() >= end) {
      SwitchCollider(false);
      co_return;
    }
    // Something else has already switched the volume off, so there is nothing left to time.
    if (!ColliderOn()) co_return;
    co_await Engine::NextFrame();
  }
}

void AttackDealer::DisableAttackCollider() { StartRoutine(DisableRoutine()); }

// The limit is read again each frame, so enabling the volume during the wait also prolongs the
// wait.
Engine::Routine AttackDealer::DisableRoutine() {
  while (MinimumColliderActiveTime > Engine::Time::time()) co_await Engine::NextFrame();
  SwitchCollider(false);
}

void AttackDealer::SetCollider(const Engine::Bounds& bounds) {
  auto* box = AttackCollider.Get();
  if (!box) return;
  float a = 1;
  if (auto* parent = transform()->parent()) a = std::fabs(parent->lossyScale().x);
  if (a == 0) a = 1;  // a flattened unit would otherwise blow the box up to infinity
  // Dividing by the parent's horizontal scale cancels it out again in the world. At scale 2, a
  // centre x of 4 becomes 2, and an extent of 1 gives a size of 1 times the multiplier. That one
  // scale serves all three axes.
  box->center = bounds.center * (1.f / a);
  if (shouldScaleAttackCollider) {
    float m = 1;
    auto* u = unit();
    // The size multiplier comes from the unit's own dealer, which may be a different one from
    // this.
    if (auto* own = u ? u->MyAttackDealer() : nullptr) m = own->AttackColliderMultiplier();
    box->size = bounds.extents * (2.f * m / a);
  }
}

void AttackDealer::SetCollider() {
  Attacks::SetCollider* module = nullptr;
  if (attackConfig && attackConfig->TryGetModule(module)) SetCollider(module->range.ToBounds());
}

void AttackDealer::SetColliderRaw(const Engine::Bounds& bounds) {
  auto* box = AttackCollider.Get();
  if (!box) return;
  box->center = bounds.center;
  box->size = bounds.extents;
}

void AttackDealer::SetUnit(ICombatUnit* u) {
  SetUnitCache(u);
  // The multiplier is copied once; a later change on the unit's own dealer does not reach this
  // one.
  if (auto* own = u ? u->MyAttackDealer() : nullptr) attackDMGMultiplier = own->AttackDMGMultiplier();
}

void AttackDealer::SetExternalUser(ICombatUnit* user) { externalUser_ = user ? user->UnitComponent() : nullptr; }

void AttackDealer::SetExternalUser(ICombatUnit* user, const Attacks::Toss& throwEnemy) {
  // Two flights at once would fight over the user, the attack and the volume, so the running one
  // stops first.
  if (externaUserCoroutine) StopRoutine(externaUserCoroutine);
  // The module is shared data; the flight keeps its own copy of the numbers.
  externaUserCoroutine =
      StartRoutine(ThrownUnitRoutine(user ? user->UnitComponent() : nullptr, std::make_shared<Attacks::Toss>(throwEnemy)));
}

Engine::Routine AttackDealer::ThrownUnitRoutine(Engine::Ref<Engine::Component> userRef,
                                                std::shared_ptr<Attacks::Toss> toss) {
  // This dealer's unit is the one thrown. Its immunity is short and gets renewed during the
  // flight, so it lapses by itself soon after the last renewal.
  if (auto* self = unit(); self && toss->ThrewEnemyImmuneToAttacks) self->SetImmune(0.1f);
  co_await Engine::NextFrame();

  externalUser_ = userRef;
  attackConfig = toss->EnemyIntoProjectile;
  didLastAttackHit = false;
  auto cfg = attackConfig;
  auto* self = unit();
  if (cfg && self) {
    std::vector<IOnAttackStart*> starts;
    if (cfg->TryGetModules(starts))
      for (auto* h : starts) h->OnAttackStart(self);
    std::vector<IOnSetCollider*> sets;
    if (cfg->TryGetModules(sets))
      for (auto* h : sets) h->OnSetCollider(this);
  }
  auto* user = AsUnit(userRef);
  if (self && user) self->StartConstantSpeed(toss->GetSpeedInstance(*self, *user), true);
  SwitchCollider(true);
  // The flight time is held between 1 and 10 seconds: a toss duration of 0.3 flies for at most 1
  // s, and 20 for at most 10.
  float end = Engine::Time::time() + std::clamp(toss->tossDuration, 1.f, 10.f);

  bool impact = false;
  for (;;) {
    // Either unit may be gone after a wait, so both are looked up again instead of keeping
    // pointers across frames.
    self = unit();
    if (!(Engine::Time::time() < end && AsUnit(userRef) && self && self->ShowsHit())) break;
    self->SustainMotion();
    co_await Engine::NextFrame();
    self = unit();
    if (!self) break;
    if (toss->ThrewEnemyImmuneToAttacks) {
      self->SetImmune(0.1f);
      // An immune flight skips the landing check below, so it goes on after a hit and never takes
      // the blow itself.
      continue;
    }
    if (self->LastAttackLanded()) {
      co_await Engine::WaitForSeconds(0.05f);
      impact = true;
      break;
    }
  }
  self = unit();
  if (impact && self && cfg) {
    // The flying unit takes the blow it dealt.
    self->ReceiveAttack(std::make_shared<AttackInstance>(cfg, this, nullptr));
    if (auto* stats = self->Stats()) stats->DealDamage(*cfg, this);
    self->SetHit(cfg.get(), cfg->MinHitDuration(), true, false);
  }
  // Every way out of the loop ends up here, so the volume goes off and the user is cleared even
  // when the unit or thrower has vanished.
  co_await Engine::WaitForSeconds(0.05f);
  SwitchCollider(false);
  externalUser_ = nullptr;
  externaUserCoroutine = {};
}

void AttackDealer::ResetExtrnalUser() {
  // A stopped routine never reaches its own closing steps, so they are repeated here.
  if (externaUserCoroutine) StopRoutine(externaUserCoroutine);
  externaUserCoroutine = {};
  externalUser_ = nullptr;
  SwitchCollider(false);
}

void AttackDealer::Awake() {
  // A box assigned in the data wins; otherwise the one on this object is used.
  if (!AttackCollider) AttackCollider = GetComponent<Engine::BoxCollider>();
  if (auto* c = AttackCollider.Get()) {
    c->SetTrigger(true);
    c->SetEnabled(false);  // off between attacks
  }
}

void AttackDealer::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("AttackCollider", AttackCollider);
  v.Field("AttackDMGMultiplier", attackDMGMultiplier);
  v.Field("AttackColliderMultiplier", attackColliderMultiplier);
  v.Field("IsCriticalDamage", isCriticalDamage);
  v.Field("shouldScaleAttackCollider", shouldScaleAttackCollider);
  v.Field("FakeMiss", fakeMiss);
  v.Field("Active", active);
  v.Field("attackConfig", attackConfig);
}

}  // namespace Core
