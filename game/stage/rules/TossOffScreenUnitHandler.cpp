/*
 * Decides through events when a unit's movement may leave the bounds, by switching KeepInBounds.
 * For units without a player slot a qualifying push opens them, while for players the hp decides
 * at each stats change and shortly after a section starts. OnEnable and OnDisable add and remove
 * the callbacks as a pair guarded by hooked_. Init supplies the direction and threshold these
 * decisions use, and canEnable together with resetRoutine_ limits the unit to one opening per
 * push.
 */
#include "game/stage/rules/TossOffScreenUnitHandler.h"

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/core/MonoExtensions.h"
#include "game/stage/GameManager.h"

namespace Ombrak {

using Direction = TossOffScreenUnitHandler::PossibleTossDirection;

ENGINE_REGISTER_CLASS(TossOffScreenUnitHandler, "Ombrak.TossOffScreenUnitHandler");

namespace {
Core::DyingHandler* DyingOf(Core::Character::Unit* u) { return u ? dynamic_cast<Core::DyingHandler*>(u->MyDyingHandler()) : nullptr; }
}  // namespace

Core::GameManager* TossOffScreenUnitHandler::Manager() const {
  return dynamic_cast<Core::GameManager*>(Engine::ServiceRegistry::Find<Core::IGameManager>(this));
}

bool TossOffScreenUnitHandler::IsPlayerUnit() const {
  const Core::Character::Unit* u = Unit.Get();
  return u && u->hasPlayerSlot;
}

// Finds the unit before OnEnable needs it and records the movement's original bounds setting,
// which OnDied puts back.
void TossOffScreenUnitHandler::Awake() {
  Unit = GetComponent<Core::Character::Unit>();
  if (auto* u = Unit.Get(); u && u->MyCharacterMovement()) defaultKeepInBounds = u->MyCharacterMovement()->KeepInBounds;
}

void TossOffScreenUnitHandler::OnEnable() {
  Core::Character::Unit* u = Unit.Get();
  // Guards against adding the callbacks twice; OnDisable clears the flag.
  if (!u || hooked_) return;
  hooked_ = true;
  if (auto* m = u->MyCharacterMovement())
    m->OnStartConstantSpeed.Add(Engine::Callback<const Core::ConstantSpeedInstance&, const Core::AttackInstance&>(
        this, &TossOffScreenUnitHandler::OnPushStarted, "OnPushStarted"));
  if (Core::DyingHandler* d = DyingOf(u)) {
    d->OnUnitStartedDying.Add(Engine::Callback<Core::Character::Unit*>(this, &TossOffScreenUnitHandler::OnStartedDying, "OnStartedDying"));
    d->OnUnitDied.Add(Engine::Callback<Core::Character::Unit*>(this, &TossOffScreenUnitHandler::OnDied, "OnDied"));
  }
  if (Core::GameManager* gm = Manager()) {
    hookedManager_ = gm;
    gm->onSectionStarted.Add(Engine::Callback<>(this, &TossOffScreenUnitHandler::OnSectionStarted, "OnSectionStarted"));
    gm->onSectionCompleted.Add(Engine::Callback<>(this, &TossOffScreenUnitHandler::OnSectionCompleted, "OnSectionCompleted"));
  }
  // Only players follow their hp continuously; other units have it checked when a push starts.
  if (u->IsPlayer() && u->MyStats())
    u->MyStats()->OnChange.Add(
        Engine::Callback<Core::Character::BaseCharacterStats*>(this, &TossOffScreenUnitHandler::OnStatsChanged, "OnStatsChanged"));
}

void TossOffScreenUnitHandler::OnDisable() {
  if (!hooked_) return;
  hooked_ = false;
  if (Core::Character::Unit* u = Unit.Get()) {
    if (auto* m = u->MyCharacterMovement()) m->OnStartConstantSpeed.RemoveTarget(this);
    if (Core::DyingHandler* d = DyingOf(u)) {
      d->OnUnitStartedDying.RemoveTarget(this);
      d->OnUnitDied.RemoveTarget(this);
    }
    if (u->MyStats()) u->MyStats()->OnChange.RemoveTarget(this);
  }
  // Uses the remembered manager, since a new lookup could find none or a different one.
  if (Core::GameManager* gm = hookedManager_.Get()) {
    gm->onSectionStarted.RemoveTarget(this);
    gm->onSectionCompleted.RemoveTarget(this);
  }
  hookedManager_ = nullptr;
}

void TossOffScreenUnitHandler::Init(PossibleTossDirection possibleDirection, float hPToTriggerTossOff) {
  PossibleDirection = possibleDirection;
  HPToTrigger = hPToTriggerTossOff;
}

// With Right open, a push of 3 passes and one of -3 does not; Both accepts either and None refuses
// all.
bool TossOffScreenUnitHandler::CorrectDirection(float pushX) const {
  if (PossibleDirection == Direction::None) return false;
  if (pushX >= 0) return PossibleDirection == Direction::Both || PossibleDirection == Direction::Right;
  return PossibleDirection == Direction::Both || PossibleDirection == Direction::Left;
}

// Makes the unit ready for the next push at once, without waiting for the current one to end.
// KeepInBounds is not touched.
void TossOffScreenUnitHandler::Reset() {
  canEnable = true;
  if (resetRoutine_) StopRoutine(resetRoutine_);
  resetRoutine_ = {};
}

void TossOffScreenUnitHandler::OnPushStarted(const Core::ConstantSpeedInstance& push, const Core::AttackInstance&) {
  Core::Character::Unit* u = Unit.Get();
  if (!u || IsPlayerUnit() || !canEnable) return;
  if (!CorrectDirection(push.velocity.x)) return;
  // Hp equal to the threshold qualifies: with 20, a unit at 20 hp can be tossed and one at 21
  // cannot.
  if (!u->MyStats() || u->MyStats()->hp > HPToTrigger) return;
  Core::Character::CharacterMovement* m = u->MyCharacterMovement();
  if (!m) return;
  m->KeepInBounds = false;
  m->CurrentBoundsInteraction = Core::BoundsInteraction::none;
  // Further pushes are ignored until ResetAfterPush or Reset sets this again.
  canEnable = false;
  MonoExtensions::PlayUniqueCoroutine(this, resetRoutine_, ResetAfterPush());
}

// Only makes the handler ready again; KeepInBounds is left as the push set it. The first wait lets
// the frame in which the push began finish before its activity is tested. The loop also ends if
// the unit or its movement disappears.
Engine::Routine TossOffScreenUnitHandler::ResetAfterPush() {
  co_await Engine::WaitForEndOfFrame();
  while (Unit.Get() && Unit->MyCharacterMovement() && Unit->MyCharacterMovement()->HasActiveConstantSpeedBehaviour())
    co_await Engine::NextFrame();
  canEnable = true;
  // Clears the handle so that Reset does not try to stop a finished routine.
  resetRoutine_ = {};
}

// A unit without a visual counts as unseen, so it too goes straight to AfterDie.
void TossOffScreenUnitHandler::OnStartedDying(Core::Character::Unit* unit) {
  if (!unit || unit->hasPlayerSlot) return;
  const Core::Character::CharacterVisual* v = unit->MyCharacterVisual();
  if (v && v->IsVisibleRendererInCamera(0.5f)) return;
  if (Core::DyingHandler* d = DyingOf(unit)) d->AfterDie();
}

// Undoes an opening made by a push, so the unit has its original setting if it is used again.
void TossOffScreenUnitHandler::OnDied(Core::Character::Unit* unit) {
  if (auto* m = unit ? unit->MyCharacterMovement() : nullptr) m->KeepInBounds = defaultKeepInBounds;
}

void TossOffScreenUnitHandler::OnStatsChanged(Core::Character::BaseCharacterStats* stats) {
  Core::Character::Unit* u = Unit.Get();
  if (!u || !stats || !u->MyCharacterMovement()) return;
  // Strictly above the threshold, the counterpart of the push test: at a threshold of 20, 21 hp
  // holds the player inside and 20 lets go.
  u->MyCharacterMovement()->KeepInBounds = stats->hp > HPToTrigger;
}

void TossOffScreenUnitHandler::OnSectionStarted() {
  if (!Unit.Get() || !Unit->IsPlayer()) return;
  // Delayed by a frame so that the hp decision comes after the other work done at the section
  // start. It replaces the forced true left by OnSectionCompleted.
  if (gameObject()->activeInHierarchy()) StartRoutine(ApplyNextFrame());
}

Engine::Routine TossOffScreenUnitHandler::ApplyNextFrame() {
  co_await Engine::NextFrame();
  if (Core::Character::Unit* u = Unit.Get()) OnStatsChanged(u->MyStats());
}

// Holds players inside between sections whatever their hp, until a stats change or the next
// section start decides anew.
void TossOffScreenUnitHandler::OnSectionCompleted() {
  Core::Character::Unit* u = Unit.Get();
  if (u && u->IsPlayer() && u->MyCharacterMovement()) u->MyCharacterMovement()->KeepInBounds = true;
}

}  // namespace Ombrak
