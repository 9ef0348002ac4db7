/*
 * Blows a constant force on units by adding it to their externalForce, and takes the same amount
 * off when the wind stops or the unit dies. The list units records who received it and cachedForce
 * how much, so the two must stay in step with the movements. TurnOn starts by calling Deactivate,
 * which keeps forces from piling up. Bodies are handled apart: Update shifts their transforms, and
 * a routine for each switches it off once it is out of view.
 */
#include "game/stage/rules/WindForceApplier.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/BodiesController.h"
#include "game/stage/GameManager.h"

namespace Ombrak {

using Core::Character::Unit;

ENGINE_REGISTER_CLASS(WindForceApplier, "Ombrak.WindForceApplier");

void WindForceApplier::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("moveEnvironmentalObjects", moveEnvironmentalObjects);
  v.Field("force", force);
}

Core::GameManager* WindForceApplier::Manager() const {
  return dynamic_cast<Core::GameManager*>(Engine::ServiceRegistry::Find<Core::IGameManager>(this));
}

void WindForceApplier::Start() {
  Core::GameManager* gm = Manager();
  if (!gm) return;
  // OnDestroy removes the callbacks from this manager and does nothing if it is already gone.
  hooked_ = gm;
  if (Core::BodiesController* bodies = gm->Bodies())
    bodies->OnBodySetup.Add(Engine::Callback<Core::Body*>(this, &WindForceApplier::OnBodySetup, "OnBodySetup"));
  if (Core::CharacterSpawner* spawner = gm->Spawner()) {
    spawner->OnEnemySpawned.Add(Engine::Callback<Unit*>(this, &WindForceApplier::OnEnemySpawned, "OnEnemySpawned"));
    spawner->OnPlayerSpawned.Add(Engine::Callback<Unit*>(this, &WindForceApplier::OnPlayerSpawned, "OnPlayerSpawned"));
  }
  // The cast picks the Deactivate overload that takes a unit, which blocks one unit and leaves the
  // wind on.
  gm->OnPlayerReachedBound.Add(
      Engine::Callback<Unit*>(this, static_cast<void (WindForceApplier::*)(Unit*)>(&WindForceApplier::Deactivate), "Deactivate"));
  gm->onSectionStarted.Add(Engine::Callback<>(this, &WindForceApplier::ReactivateUnits, "ReactivateUnits"));
}

void WindForceApplier::OnDestroy() {
  Core::GameManager* gm = hooked_.Get();
  if (!gm) return;
  if (Core::BodiesController* bodies = gm->Bodies()) bodies->OnBodySetup.RemoveTarget(this);
  if (Core::CharacterSpawner* spawner = gm->Spawner()) {
    spawner->OnEnemySpawned.RemoveTarget(this);
    spawner->OnPlayerSpawned.RemoveTarget(this);
    // Enemy callbacks live on each enemy's dying handler, so they are removed one by one.
    for (Unit* enemy : spawner->Enemies())
      if (auto* h = dynamic_cast<Core::EnemyDyingHandler*>(enemy ? enemy->MyDyingHandler() : nullptr)) {
        h->OnStartedBlinking.RemoveTarget(this);
        h->OnUnitDied.RemoveTarget(this);
      }
  }
  gm->OnPlayerReachedBound.RemoveTarget(this);
  gm->onSectionStarted.RemoveTarget(this);
}

// Adds to externalForce instead of assigning it, so forces from elsewhere survive. It must run
// once per activation, because Deactivate subtracts the force once.
void WindForceApplier::Apply(bool setCanUse) {
  for (auto& ref : units)
    if (Unit* u = ref.Get())
      if (Core::Character::CharacterMovement* m = u->MyCharacterMovement()) {
        m->externalForce += cachedForce;
        if (setCanUse) m->CanUseExternalForce = true;
      }
}

void WindForceApplier::Activate(Engine::Vector3 newForce) { TurnOn(newForce, true); }

// Repeats the last force, or the scene value if none was set, and leaves units blocked at a bound
// blocked.
void WindForceApplier::Activate() { TurnOn(force, false); }

void WindForceApplier::TurnOn(Engine::Vector3 newForce, bool setCanUse) {
  // Changing from a force of 2 to 5 first subtracts 2 and then adds 5, so the unit ends with 5 and
  // not 7.
  Deactivate();
  // A zero force only switches the wind off; the field force keeps its earlier value for a later
  // Activate().
  if (newForce == Engine::Vector3{}) return;
  if (Core::GameManager* gm = Manager()) {
    // Skips null and listed units, since a second entry would receive the force twice.
    auto add = [this](Unit* u) {
      if (u && std::none_of(units.begin(), units.end(), [u](auto& r) { return r.Get() == u; })) units.emplace_back(u);
    };
    for (Unit* p : gm->Players()) add(p);
    if (Core::CharacterSpawner* spawner = gm->Spawner())
      for (Unit* e : spawner->Enemies()) add(e);
  }
  // Must be set before Apply, which adds cachedForce.
  force = cachedForce = newForce;
  Apply(setCanUse);
  activated = true;
  DropDestroyed();
  if (clearNullsRoutine_) StopRoutine(clearNullsRoutine_);
  if (gameObject()->activeInHierarchy()) clearNullsRoutine_ = StartRoutine(ClearNulls());
}

// The force is subtracted while cachedForce and units still describe what was added; clearing
// either first would leave the wind on the units for good. Bodies collected so far are forgotten
// and no longer move.
void WindForceApplier::Deactivate() {
  for (auto& ref : units)
    if (Unit* u = ref.Get())
      if (Core::Character::CharacterMovement* m = u->MyCharacterMovement()) m->externalForce -= cachedForce;
  cachedForce = {};
  activated = false;
  if (clearNullsRoutine_) StopRoutine(clearNullsRoutine_);
  clearNullsRoutine_ = {};
  units.clear();
  environmentalObjects.clear();
}

// Only stops the unit from using the force. The amount stays in externalForce, so the later
// subtraction still balances, and ReactivateUnits can permit its use again.
void WindForceApplier::Deactivate(Unit* unit) {
  if (Core::Character::CharacterMovement* m = unit ? unit->MyCharacterMovement() : nullptr) m->CanUseExternalForce = false;
}

void WindForceApplier::ReactivateUnits() {
  for (auto& ref : units)
    if (Unit* u = ref.Get())
      if (Core::Character::CharacterMovement* m = u->MyCharacterMovement()) m->CanUseExternalForce = true;
}

// In calm air cachedForce is zero, so the unit is listed without any effect on its movement.
void WindForceApplier::AddUnit(Unit* unit) {
  if (!unit || std::any_of(units.begin(), units.end(), [unit](auto& r) { return r.Get() == unit; })) return;
  units.emplace_back(unit);
  if (Core::Character::CharacterMovement* m = unit->MyCharacterMovement()) m->externalForce += cachedForce;
}

void WindForceApplier::OnEnemySpawned(Unit* unit) {
  if (!unit) return;
  // Comes before the handler checks, so enemies without a suitable dying handler or visual still
  // feel the wind.
  AddUnit(unit);
  auto* handler = dynamic_cast<Core::EnemyDyingHandler*>(unit->MyDyingHandler());
  const Core::Character::CharacterVisual* visual = unit->MyCharacterVisual();
  if (!handler || !visual || !visual->Transform()) return;
  // A pooled enemy comes back with the same handler: one pair of hooks per handler.
  handler->OnStartedBlinking.RemoveTarget(this);
  handler->OnUnitDied.RemoveTarget(this);
  handler->OnStartedBlinking.Add(Engine::Callback<Unit*>(this, &WindForceApplier::OnStartedBlinking, "OnStartedBlinking"));
  handler->OnUnitDied.Add(Engine::Callback<Unit*>(this, &WindForceApplier::OnUnitDied, "OnUnitDied"));
}

void WindForceApplier::OnPlayerSpawned(Unit* unit) { AddUnit(unit); }

// Runs on death and, through OnStartedBlinking, possibly before it. A unit no longer on the list
// is ignored, so its force is subtracted only once.
void WindForceApplier::OnUnitDied(Unit* unit) {
  auto it = std::find_if(units.begin(), units.end(), [unit](auto& r) { return r.Get() == unit; });
  if (!unit || it == units.end()) return;
  if (Core::Character::CharacterMovement* m = unit->MyCharacterMovement()) m->externalForce -= cachedForce;
  if (auto* handler = dynamic_cast<Core::DyingHandler*>(unit->MyDyingHandler()))
    handler->OnUnitDied.Remove(Engine::Callback<Unit*>(this, &WindForceApplier::OnUnitDied, "OnUnitDied"));
  units.erase(it);
}

void WindForceApplier::OnStartedBlinking(Unit* unit) {
  if (!unit) return;
  Core::Character::CharacterVisual* visual = unit->MyCharacterVisual();
  Core::GameManager* gm = Manager();
  // An enemy that is out of view needs no blinking; the wind is taken off it below in either case.
  if (visual && gm && gm->Blinking() && !visual->IsVisibleRendererInCamera(0.5f)) gm->Blinking()->StopBlinking(visual);
  OnUnitDied(unit);
}

void WindForceApplier::OnBodySetup(Core::Body* body) {
  if (!body) return;
  Engine::Transform* t = body->transform();
  // A body set up again while still listed returns here and gets no second watcher.
  if (std::any_of(environmentalObjects.begin(), environmentalObjects.end(), [t](auto& r) { return r.Get() == t; })) return;
  environmentalObjects.emplace_back(t);
  if (gameObject()->activeInHierarchy()) StartRoutine(WatchBody(body));
}

// Holds a reference because the body may be destroyed between frames, which ends the routine.
// Visibility is judged by the first sprite renderer alone, and a body without one is watched until
// it is destroyed. The watch does not depend on the wind being on.
Engine::Routine WindForceApplier::WatchBody(Engine::Ref<Core::Body> body) {
  for (;;) {
    Core::Body* b = body.Get();
    if (!b) co_return;
    Core::GameManager* gm = Manager();
    const auto& renderers = b->SpriteRenderers();
    Engine::SpriteRenderer* first = renderers.empty() ? nullptr : renderers.front().Get();
    if (gm && first && !gm->IsObjectVisibleForCamera(*first, 0.5f)) {
      Engine::Transform* t = b->transform();
      b->gameObject()->SetActive(false);
      std::erase_if(environmentalObjects, [t](auto& r) { return r.Get() == t; });
      co_return;
    }
    co_await Engine::NextFrame();
  }
}

// Nothing is subtracted here, since a destroyed unit has no movement left to correct.
void WindForceApplier::DropDestroyed() {
  std::erase_if(units, [](auto& r) { return !r.Get(); });
  std::erase_if(environmentalObjects, [](auto& r) { return !r.Get(); });
}

// Never ends by itself; Deactivate and TurnOn stop it through its handle.
Engine::Routine WindForceApplier::ClearNulls() {
  for (;;) {
    co_await Engine::WaitForSeconds(CLEAR_NULLS_TIMER);
    DropDestroyed();
  }
}

void WindForceApplier::Update() {
  if (!moveEnvironmentalObjects || !activated) return;
  // The force acts as a speed here: 2 with a frame time of 0.02 moves a body by 0.04.
  const Engine::Vector3 step = force * Engine::Time::deltaTime();
  for (auto& ref : environmentalObjects)
    if (Engine::Transform* t = ref.Get()) t->SetPosition(t->position() + step);
}

}  // namespace Ombrak
