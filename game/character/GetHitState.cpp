// The hit states of the common set and their variants, standing up and dizziness.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/ChargeAccessor.h"
#include "game/character/Controller.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/HitStateServices.h"
#include "game/character/IGrappleView.h"
#include "game/character/SlideHitController.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/CoreModule.h"
#include "game/combat/FeedbackModules.h"

namespace Core::Character {

namespace {
using B = BasicCharacterBehaviour;

using Fx = HitStateServices;

/// The unit behind a combat view (the hitter of a received attack).
IUnit* UnitOf(Core::ICombatUnit* c) {
  Engine::Component* comp = c ? c->UnitComponent() : nullptr;
  return comp ? comp->gameObject()->GetComponent<IUnit>() : nullptr;
}

// Read as hit reception reads it, so both agree on a grab about to start.
bool PredictedGrabbed(const Unit* u) {
  auto* uc = u ? u->GetComponent<UnitCombat>() : nullptr;
  return uc && uc->IsPredictedTobeGrappled();
}

bool Grappled(const Unit* u) {
  IGrappleView* g = u ? u->MyGrappleHandler() : nullptr;
  return g && g->IsGrappled();
}

Engine::SpriteRenderer* FirstRenderer(const Unit* u) {
  if (!u) return nullptr;
  for (auto& r : u->visual)
    if (r) return r.Get();
  return u->gameObject()->GetComponentInChildren<Engine::SpriteRenderer>(true);
}

/// Where effect routines run: the effect manager's object, else the game manager's, else the unit.
Engine::Component* EffectHost(Unit* u) {
  if (Engine::Component* host = Fx::EffectHost()) return host;
  if (auto* g = Engine::ServiceRegistry::Find<IGameService>(u); g && g->RoutineHost()) return g->RoutineHost();
  return u;
}
}  // namespace

// ---- hit -----------------------------------------------------------------------------------

UnitCombat* B::GetHitState::combat() const {
  Unit* u = unit();
  return u ? u->GetComponent<UnitCombat>() : nullptr;
}

void B::GetHitState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  if (AnimatorController* a = bridge()) enteredOnTrigger_ = a->hitTriggerFrame;
  Unit* u = unit();
  UnitCombat* uc = combat();
  std::shared_ptr<Core::AttackInstance> received = uc ? uc->enemyAttackInstance : nullptr;
  Core::AttackDealer* attacker = received ? received->Attacker() : nullptr;
  if (!received || !attacker) {
    AttackConfig.reset();
    entered_.reset();
    return;
  }
  // A repeated entry without a new blow is no new hit: the same blow re-entering its hit (a grab
  // hit keeping both animations in step), or the pose replayed in place while the record changed
  // under it (a border holding the unit before its own blow lands). This leans on every hit state
  // being entered from any state at once: a blended or blocked entry would miss a real blow.
  if (isRepeating && (entered_.lock() == received || (bridge() && !bridge()->HitTrigger()))) return;
  entered_ = received;
  uc->DisableAttackCollider();
  if (IWeaponManagerView* w = u->MyWeaponManager()) {
    w->UnequipWeapon(MoveType::A);
    w->UnequipGrabbedWeapon(MoveType::A);
  }
  u->StopGrapple(false);
  AttackConfig = received->AttackConfig();
  AnimatorController* a = bridge();
  if (a && AttackConfig) a->SetHit(AttackConfig.get(), AttackConfig->MinHitDuration(), true, true);
  if (a) a->Dizzy = false;
  CharacterMovement* m = movement();
  if (m) m->StopConstantSpeed(false);
  Core::ICombatUnit* hitter = attacker->unit();
  const bool turns = dynamic_cast<EnemyCharacterStats*>(u->MyStats()) || PredictedGrabbed(u);
  auto* game = Engine::ServiceRegistry::Find<IGameService>(u);
  const bool bonusLevel = game && game->IsBonusLevel();
  if (turns && hitter && !bonusLevel && m) m->ForceFlip({-hitter->VisualDirectionX(), 0, 0});
  if (!AttackConfig) return;
  // A unit set up without hit states has had the on-hit modules played by its reception.
  if (!UnitCombat::HitModulesOnReception) {
    std::vector<Core::IOnAttackHit*> hits;
    if (AttackConfig->TryGetModules(hits))
      for (auto* h : hits) h->OnAttackHit(attacker, uc);
  }
  IUnit* hitterUnit = UnitOf(hitter);
  // An attack with its own hit sound replaces the table's sound of its type.
  Core::Attacks::SoundOnHit* own = nullptr;
  if (!AttackConfig->TryGetModule(own)) PlayAttackTableSound(hitterUnit, AttackSoundType::SoundOnHit, u, *AttackConfig);
  const bool dizzyImmuneSelect = a && a->HitSelect >= 10 && a->HitSelect <= 19;
  std::vector<Core::IOnDizzyAttackHit*> dizzy;
  if (!dizzyImmuneSelect && AttackConfig->TryGetModules(dizzy))
    for (auto* d : dizzy) d->OnDizzyAttackHit(uc);
  Fx::OnHitFeedback(*AttackConfig, hitterUnit, u);
}

void B::GetHitState::OnStateUpdate() {
  AnimatorController* a = bridge();
  CharacterMovement* m = movement();
  Unit* u = unit();
  // A victim stuck in a hit with health left falls instead.
  if (a && a->RealTime > 10.f && a->Hp > 0) a->SetHitFall(true);
  if (m) {
    m->CanWalk = m->CanRotate = false;
    if (m->HasActiveConstantSpeedBehaviour()) m->SustainConstantSpeed();
    m->UpdateMove(true);
  }
  if (AttackConfig && u && a) {
    Attacks::CoreModule* core = AttackConfig->CoreModule();
    if (core && core->immuneWithGetHit && immune) u->SetImmune(0.1f);
    // Light hits (selections 0-9) shake the victim every third frame while it lives.
    if (shake && a->HitSelect >= 0 && a->HitSelect <= 9 && Engine::Time::frameCount() % 3 == 0 && a->Hp > 0 &&
        Engine::Time::timeScale() > 1e-6f) {
      shakeVector = shakeVector * -1.f;
      auto* cc = m ? m->CC() : nullptr;
      if (cc && cc->IsEnabled() && cc->gameObject()->activeInHierarchy()) cc->Move(shakeVector);
    }
    const float now = Engine::Time::time();
    const bool fastFall = a->VelocityY - std::abs(a->VelocityX * 0.15f) < -7.f;
    const bool fallHitLanding = Core::HitTrigger::IsHitSelect(AttackConfig->LastGetHitTrigger, Core::HitTrigger::HitSelect::FallHit) &&
                                a->NormalizedTime > 0.6f && a->NormalizedTime < 1.f;
    if (now >= bounceEffectCooldown && a->DistanceToTheGround < 0.5f && (fastFall || fallHitLanding))
      if (Fx::SpawnBounceEffect(*u, -1.f)) bounceEffectCooldown = now + GROUND_BOUNCE_COOLDOWN;
  }
  ChaseDrift();
}

void B::GetHitState::OnBeforeParseParametersToController() {
  AnimatorController* a = bridge();
  if (!a) return;
  if (!immune) a->ResetHitSoft(false);
  Unit* u = unit();
  if (u && dynamic_cast<BossCharacterPlaystyleSO*>(u->MyCharacterPlaystyle()) && a->Velocity < 6) a->Velocity *= 0.3f;
}

void B::GetHitState::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  if (isRepeating) return;
  AnimatorController* a = bridge();
  if (!a) return;
  UnitCombat* uc = combat();
  // A trigger fired this frame or the last hands the record to the next hit state. The trigger
  // and blow that brought the unit here are not a next one: a hit cut to a frame (its pose set in
  // step with a grab punch near its end) still ends, or the unit would stay "hit" and out of its
  // own control.
  const bool sameBlow = a->hitTriggerFrame == enteredOnTrigger_ && uc && uc->enemyAttackInstance == entered_.lock();
  if (a->HitTrigger() && !sameBlow) return;
  a->ResetHit(true);
  if (uc) uc->enemyAttackInstance.reset();
}

// ---- slid into a wall ----------------------------------------------------------------------

void B::SlideHit::OnStateEnter(bool isRepeating) {
  GetHitState::OnStateEnter(isRepeating);
  Unit* u = unit();
  Ombrak::SlideHitController* slide = u ? u->SlideHitController() : nullptr;
  if (slide) slide->SetIsInSlide(true);
  doOnce = true;
  enterTime = Engine::Time::time();
  lastVX = lastVZ = -20.f;
  IGrappleView* grapple = u ? u->MyGrappleHandler() : nullptr;
  IUnitSubordinate* first = grapple ? grapple->FirstAttacker() : nullptr;
  Unit* thrower = first ? dynamic_cast<Unit*>(first->UnitSuperior()) : nullptr;
  if (!thrower) {
    Engine::Log::Error("Can't catch thrown by unit");
    return;
  }
  if (slide) slide->SetThrownByUnit(thrower);
}

void B::SlideHit::OnStateUpdate() {
  GetHitState::OnStateUpdate();
  if (!doOnce) return;
  AnimatorController* a = bridge();
  CharacterMovement* m = movement();
  Unit* u = unit();
  if (!a || !u) return;
  // A sudden loss of speed: the victim has reached the arena's border.
  if (std::abs(a->VelocityX) - 1.f < lastVX * 0.5f || lastVZ > 0.2f) {
    doOnce = false;
    Fx::HitArenaBorder(*u, m && m->Velocity.x > 0);
  }
  const float now = Engine::Time::time();
  if (Grappled(u)) {
    enterTime = now;
    return;
  }
  const float k = std::clamp((now - enterTime) * Engine::Time::deltaTime() * 30.f, 0.f, 0.9f);
  lastVX += k * (std::abs(a->VelocityX) - 1.f - lastVX);
  lastVZ += k * (std::abs(a->VelocityZ) - lastVZ);
}

void B::SlideHit::OnStateExit(bool isRepeating) {
  GetHitState::OnStateExit(isRepeating);
  Unit* u = unit();
  if (Ombrak::SlideHitController* slide = u ? u->SlideHitController() : nullptr) {
    slide->SetThrownByUnit(nullptr);
    slide->SetIsInSlide(false);
  }
}

// ---- frozen --------------------------------------------------------------------------------

namespace {
// Waits for the frozen victim to land, covers it with the ice effect sized to its sprite,
// holds the ice until the hit is nearly over, then lets it break.
Engine::Routine FreezeRoutine(Engine::Ref<Unit> ref, B::FreezeHit* state) {
  auto airborne = [&ref] { return ref.Get() && ref.Get()->transform()->position().y > 0.5f; };
  co_await Engine::WaitWhile(airborne);
  Unit* u = ref.Get();
  if (!u) co_return;
  float top = 1, bottom = 1, left = 1, right = 1;
  state->FindSpriteSize(top, bottom, left, right);
  float a = std::abs(top - bottom) + 1.f;
  float b = std::abs(right - left) * 2.f;
  const float m = std::max(a, b);
  a = std::clamp(a, 0.8f * m, 1.2f * m);
  b = std::clamp(b, 0.8f * m, 1.2f * m);
  state->turnOff = false;
  const Engine::Vector3 p = u->transform()->position();
  Engine::GameObject* effect = nullptr;
  auto ended = [ref, state] { return !ref.Get() || state->turnOff; };
  effect = Fx::SpawnEffect(HitStateEffects::Freeze, {(right + left) * 0.25f + p.x * 0.5f, bottom - 0.3f, p.z}, true,
                           ended, true, false);
  Engine::Ref<Engine::GameObject> effectRef(effect);
  if (effect) effect->transform()->SetLocalScale({b * 0.2f, a * 0.25f, b * 0.2f});
  co_await Engine::WaitForSeconds(2.45f);
  if (!ref.Get()) co_return;
  Fx::SetEffectParticlesPaused(effectRef.Get(), true);
  auto thawing = [&ref] {
    Unit* v = ref.Get();
    return !v || !v->Animator() || v->Animator()->HitResetCooldown < 1.2f;
  };
  co_await Engine::WaitUntil(thawing);
  u = ref.Get();
  if (!u) co_return;
  Fx::SetEffectParticlesPaused(effectRef.Get(), false);
  auto* uc = u->GetComponent<UnitCombat>();
  // A victim frozen to death lets its death play out.
  if (u->Animator() && u->Animator()->Hp < 0 && uc && uc->enemyAttackInstance) u->Animator()->ResetHitSoft(true);
  co_await Engine::WaitForSeconds(1.375f);
  if (ref.Get()) state->turnOff = true;
}
}  // namespace

void B::FreezeHit::FindSpriteSize(float& top, float& bottom, float& left, float& right) const {
  Engine::SpriteRenderer* r = FirstRenderer(unit());
  if (!r || !r->sprite()) {
    Engine::Log::Warning("Sprite was null, something wrong");
    top = bottom = left = right = 1.f;
    return;
  }
  const Engine::Bounds bounds = r->bounds();
  top = bounds.max().y;
  bottom = bounds.min().y;
  left = bounds.min().x;
  right = bounds.max().x;
}

void B::FreezeHit::OnStateEnter(bool isRepeating) {
  CharacterMovement* m = movement();
  const Engine::Vector3 facing = m ? m->currentVisualDirection : Engine::Vector3{1, 0, 0};
  GetHitState::OnStateEnter(isRepeating);
  Unit* u = unit();
  if (!u) return;
  if (auto* box = u->MyHitBox()) box->SetEnabled(false);
  // Frozen in the pose it was struck in, facing the way it faced.
  if (m) m->ForceFlip(facing);
  Engine::SpriteRenderer* r = FirstRenderer(u);
  freezePos = r ? r->sprite() : nullptr;
  if (m) m->CanUseExternalForce = false;
  if (Engine::Component* host = EffectHost(u)) host->StartRoutine(FreezeRoutine(Engine::Ref<Unit>(u), this));
}

void B::FreezeHit::OnStateLateUpdate() {
  if (Engine::SpriteRenderer* r = FirstRenderer(unit())) r->SetSprite(freezePos);
}

void B::FreezeHit::OnStateExit(bool isRepeating) {
  GetHitState::OnStateExit(isRepeating);
  Unit* u = unit();
  if (!u) return;
  if (auto* box = u->MyHitBox()) box->SetEnabled(true);
  if (CharacterMovement* m = movement()) m->CanUseExternalForce = true;
}

void B::FreezeHitState::OnStateEnter(bool isRepeating) {
  GetHitState::OnStateEnter(isRepeating);
  if (Unit* u = unit()) u->SetVisible(false);
  if (CharacterMovement* m = movement()) m->CanUseExternalForce = false;
  freezeTimer = timeToUnfreeze;
}

void B::FreezeHitState::OnStateUpdate() {
  GetHitState::OnStateUpdate();
  Unit* u = unit();
  BaseCharacterPlaystyleSO* ps = u ? u->MyCharacterPlaystyle() : nullptr;
  if (!ps || ps->CharacterName != CharacterName::InfectedZombie) return;
  freezeTimer = std::max(0.f, freezeTimer - Engine::Time::deltaTime());
  if (freezeTimer > 0) return;
  u->SetVisible(true);
  if (CharacterMovement* m = movement()) m->CanUseExternalForce = true;
}

void B::FreezeHitState::OnStateExit(bool isRepeating) {
  GetHitState::OnStateExit(isRepeating);
  if (Unit* u = unit()) u->SetVisible(true);
  if (CharacterMovement* m = movement()) m->CanUseExternalForce = true;
}

// ---- thrown --------------------------------------------------------------------------------

// A chain of throw hits keeps the first hit's data: only a fresh entry takes the attack.
void B::GetContinousHitState::OnStateEnter(bool isRepeating) {
  if (!isRepeating) GetHitState::OnStateEnter(false);
}

void B::GetContinousHitState::OnBeforeParseParametersToController() {
  GetHitState::OnBeforeParseParametersToController();
  if (AnimatorController* a = bridge(); a && PredictedGrabbed(unit())) a->Grabbed = true;
}

void B::GetContinousHitState::OnStateExit(bool isRepeating) {
  Unit* u = unit();
  CharacterMovement* m = movement();
  CharacterVisual* v = u ? u->MyCharacterVisual() : nullptr;
  // The throw carried the sprite; the body follows it there once nobody holds the unit.
  if (u && m && v && v->Transform() && !Grappled(u)) {
    m->TeleportTo(v->Transform()->position(), false);
    v->Transform()->SetPosition(u->transform()->position());
  }
  if (!isRepeating) GetHitState::OnStateExit(false);
}

// ---- hurricane -----------------------------------------------------------------------------

void B::HurricaneGetHit::OnStateEnter(bool isRepeating) {
  GetHitState::OnStateEnter(isRepeating);
  randomStartDelay = Engine::Random::Range(0.f, 0.66f);
  if (AnimatorController* a = bridge()) lastVelocity = a->VelocityVector;
}

void B::HurricaneGetHit::OnStateUpdate() {
  AnimatorController* a = bridge();
  if (a && a->RealTime < randomStartDelay) return;
  GetHitState::OnStateUpdate();
  CharacterMovement* m = movement();
  Unit* u = unit();
  if (!m || !u) return;
  const Engine::Vector3 v = m->Velocity;
  // Each ricochet spins the victim by a quarter, half or three quarters of a turn.
  if (v.x * lastVelocity.x < 0 || v.y * lastVelocity.y < 0) {
    if (CharacterVisual* visual = u->MyCharacterVisual())
      visual->SetRotation(visual->Rotation() + float(Engine::Random::Range(1, 4)) * 90.f);
    Core::Attacks::EffectSpawnGeneric* effect = nullptr;
    UnitCombat* uc = combat();
    if (AttackConfig && AttackConfig->TryGetModule(effect)) {
      Core::AttackDealer* dealer = uc && uc->enemyAttackInstance ? uc->enemyAttackInstance->Attacker() : nullptr;
      Fx::SpawnGenericEffect(*AttackConfig, UnitOf(dealer ? dealer->unit() : nullptr), u);
    }
  }
  lastVelocity = v;
}

void B::HurricaneGetHit::OnStateExit(bool isRepeating) {
  GetHitState::OnStateExit(isRepeating);
  Unit* u = unit();
  if (CharacterVisual* visual = u ? u->MyCharacterVisual() : nullptr) visual->SetRotation(0);
  if (CharacterMovement* m = movement()) m->StopConstantSpeed(false);
  Fx::StopFeedback(HitStateEffects::HurricaneFeedback);
}

// ---- standing up ---------------------------------------------------------------------------

void B::StandupState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  if (AnimatorController* a = bridge()) a->InGround = false;
  Unit* u = unit();
  if (u) u->ResetImmune();
  if (!isRepeating && movement()) movement()->StopConstantSpeed(false);
  RestartHerosStringWrap();
}

void B::StandupState::OnStateUpdate() {
  Unit* u = unit();
  if (!u) return;
  const bool alive = u->MyStats() && u->MyStats()->hp > 0;
  if (!alive || !immune) {
    u->SetGrabImmune(0.1f);
  } else if (!(u->SkipImmune && !dynamic_cast<BossCharacterPlaystyleSO*>(u->MyCharacterPlaystyle()))) {
    // Getting up is protected, so a lying unit cannot be juggled back down.
    u->SetImmune(0.1f);
    if (AnimatorController* a = bridge()) a->ResetHit(true);
  }
  if (CharacterMovement* m = movement(); m && !m->Grounded()) m->UpdateMove(true);
  ChaseDrift();
}

void B::StandupState::OnBeforeParseParametersToController() {
  AnimatorController* a = bridge();
  if (immune || !a || !a->HitTrigger()) return;
  Unit* u = unit();
  UnitCombat* uc = u ? u->GetComponent<UnitCombat>() : nullptr;
  if (uc && uc->enemyAttackInstance && uc->enemyAttackInstance->AttackConfig()) {
    std::vector<Core::IOnAttackHit*> hits;
    if (uc->enemyAttackInstance->AttackConfig()->TryGetModules(hits))
      for (auto* h : hits) h->OnAttackHit(uc->enemyAttackInstance->Attacker(), uc);
  }
  if (movement()) movement()->StopConstantSpeed(false);
  a->ResetHitSoft(false);
}

void B::StandupState::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  if (AnimatorController* a = bridge()) {
    a->isSuperActive = false;
    a->ResetHit(true);
  }
  if (Unit* u = unit()) u->SkipImmune = false;
}

// ---- dizzy ---------------------------------------------------------------------------------

void B::DizzyState::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  if (isRepeating) return;
  Unit* u = unit();
  if (AnimatorController* a = bridge()) a->ResetHit(true);
  activeTime = Engine::Time::deltaTime();
  if (u && u->MyController()) u->MyController()->InputCount = 0;
  if (!u) return;
  CharacterMovement* m = movement();
  const bool lookLeft = m && m->currentVisualDirection.x > 0;
  Engine::Ref<Unit> ref(u);
  auto ended = [this, ref] { return !ref.Get() || activeTime <= 0; };
  effectGO = Fx::SpawnEffect(HitStateEffects::Daze, u->transform()->position(), lookLeft, ended, true, false);
  if (IWeaponManagerView* w = u->MyWeaponManager()) w->UnequipWeapon(MoveType::A);
  u->StopGrapple(false);
}

void B::DizzyState::OnStateUpdate() {
  activeTime += Engine::Time::deltaTime();
  AnimatorController* a = bridge();
  Unit* u = unit();
  if (!a || !u) return;
  BaseCharacterStats* stats = u->MyStats();
  Controller* ctr = u->MyController();
  const bool timeUp = GOActivatorKey && activeTime >= GOActivatorKey->dizzyTimePeriod;
  const bool brokeFree =
      stats && stats->useInputToRelease && ctr && ctr->InputCount > inputMultipler * stats->inputCountToRelease;
  if (timeUp || brokeFree) a->Dizzy = false;
  if (CharacterMovement* m = movement(); m && a->DistanceToTheGround > 0) m->UpdateMove(true);
  if (Engine::GameObject* fx = effectGO.Get()) fx->transform()->SetPosition(u->transform()->position());
}

void B::DizzyState::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  if (AnimatorController* a = bridge()) a->ResetHit(true);
  if (isRepeating) return;
  activeTime = 0;  // ends the daze effect
  Fx::StopEffectSound(HitStateEffects::Daze, 0.25f);
}

}  // namespace Core::Character
