/*
 * Keeps one current rule, copied from tossOffInfo when the stage changes section, and spreads it
 * to the edge colliders, the wind and the handlers on the units. Awake collects the colliders and
 * offers the service, then Start subscribes to the camera, game manager, spawner and stage.
 * Spawned units receive a handler set up from the current rule, and death takes it away again.
 * Update does work only under a rule that forces units inside. Unhook undoes the subscriptions,
 * either after the last rule or on destruction.
 */
#include "game/stage/rules/TossOffScreenManager.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/GameManager.h"
#include "game/stage/Stage.h"
#include "game/stage/rules/WindForceApplier.h"

namespace Ombrak {

using Core::Character::Unit;
using Direction = TossOffScreenUnitHandler::PossibleTossDirection;

ENGINE_REGISTER_CLASS(TossOffScreenManager, "Ombrak.TossOffScreenManager");

void TossOffScreenManager::TossArgs::VisitFields(Engine::FieldVisitor& v) {
  v.Field("SectionIndex", SectionIndex);
  v.Field("PossibleDirection", PossibleDirection);
  v.Field("WindForce", WindForce);
  v.Field("ForceKeepInBoundsAboveTriggerHP", ForceKeepInBoundsAboveTriggerHP);
}

void TossOffScreenManager::HPTrigger::VisitFields(Engine::FieldVisitor& v) {
  v.Field("HPToTriggerTossOffNormal", HPToTriggerTossOffNormal);
  v.Field("HPToTriggerTossOffBoss", HPToTriggerTossOffBoss);
  v.Field("HPToTriggerTossOffPlayer", HPToTriggerTossOffPlayer);
}

int TossOffScreenManager::HPTrigger::GetHPToTrigger(const Unit& unit) const {
  if (unit.IsBoss()) return HPToTriggerTossOffBoss;
  if (unit.hasPlayerSlot) return HPToTriggerTossOffPlayer;
  return HPToTriggerTossOffNormal;
}

void TossOffScreenManager::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("leftColliders", leftColliders);
  v.Field("rightColliders", rightColliders);
  v.Field("tossOffInfo", tossOffInfo);
  v.Field("hpTrigger", hpTrigger);
}

// Null when no manager is registered or it is of another type, so callers test the result.
Core::GameManager* TossOffScreenManager::Manager() const {
  return dynamic_cast<Core::GameManager*>(Engine::ServiceRegistry::Find<Core::IGameManager>(this));
}

// The camera's edge colliders join those set in the scene, and all start enabled, which means both
// sides are closed until a rule opens one.
void TossOffScreenManager::Awake() {
  currentStage = GetComponent<Core::Stages::Stage>();
  windForceApplier = GetComponent<WindForceApplier>();
  if (Core::CameraMovement* cam = Core::CameraMovement::HasInstance() ? Core::CameraMovement::Instance() : nullptr) {
    if (Engine::Collider* l = cam->LeftBoundCollider()) leftColliders.emplace_back(l);
    if (Engine::Collider* r = cam->RightBoundCollider()) rightColliders.emplace_back(r);
  }
  Switch(leftColliders, true);
  Switch(rightColliders, true);
  world()->services().Provide<Core::ITossOffScreen>(this);
}

void TossOffScreenManager::Start() {
  Core::GameManager* gm = Manager();
  if (!gm) return;
  // Kept so that Unhook removes the callbacks from the same manager they were added to.
  hookedManager_ = gm;
  hooked_ = true;
  if (Core::CameraMovement* cam = Core::CameraMovement::HasInstance() ? Core::CameraMovement::Instance() : nullptr)
    cam->OnCameraCollidersChanged.Add(Engine::Callback<bool>(this, &TossOffScreenManager::OnCollidersChanged, "OnCollidersChanged"));
  gm->onSectionStarted.Add(Engine::Callback<>(this, &TossOffScreenManager::SetCollidersForCurrent, "SetColliders"));
  gm->onSectionCompleted.Add(Engine::Callback<>(this, &TossOffScreenManager::OnSectionCompleted, "OnSectionCompleted"));
  if (Core::CharacterSpawner* spawner = gm->Spawner()) {
    spawner->OnEnemySpawned.Add(Engine::Callback<Unit*>(this, &TossOffScreenManager::OnUnitSpawned, "OnUnitSpawned"));
    spawner->OnPlayerSpawned.Add(Engine::Callback<Unit*>(this, &TossOffScreenManager::OnUnitSpawned, "OnUnitSpawned"));
  }
  if (Core::Stages::Stage* s = currentStage.Get()) {
    s->OnChangeCurrentSection.Add(Engine::Callback<int>(this, &TossOffScreenManager::OnSectionChanged, "OnSectionChanged"));
    // The first section may have been entered before this start.
    if (s->currSectionIdx >= 0) OnSectionChanged(s->currSectionIdx);
  }
}

// Reached both from a section past the last rule and from OnDestroy; the flag turns the second
// call into a no-op.
void TossOffScreenManager::Unhook() {
  if (!hooked_) return;
  hooked_ = false;
  if (Core::CameraMovement* cam = Core::CameraMovement::HasInstance() ? Core::CameraMovement::Instance() : nullptr)
    cam->OnCameraCollidersChanged.RemoveTarget(this);
  if (Core::Stages::Stage* s = currentStage.Get()) s->OnChangeCurrentSection.RemoveTarget(this);
  Core::GameManager* gm = hookedManager_.Get();
  if (!gm) return;
  gm->onSectionStarted.RemoveTarget(this);
  gm->onSectionCompleted.RemoveTarget(this);
  if (Core::CharacterSpawner* spawner = gm->Spawner()) {
    spawner->OnEnemySpawned.RemoveTarget(this);
    spawner->OnPlayerSpawned.RemoveTarget(this);
  }
  // The death callbacks sit on the units' dying handlers, which are reached through the list of
  // toss handlers.
  for (auto& h : handlers)
    if (TossOffScreenUnitHandler* handler = h.Get())
      if (auto* d = handler->Unit.Get() ? dynamic_cast<Core::DyingHandler*>(handler->Unit->MyDyingHandler()) : nullptr)
        d->OnUnitDied.RemoveTarget(this);
}

void TossOffScreenManager::OnDestroy() {
  Unhook();
  world()->services().WithdrawAll(this);
}

void TossOffScreenManager::OnSectionChanged(int section) {
  // Past the last rule the manager only lets go: the rule it had stays, forced bounds and all.
  if (section < 0 || section >= static_cast<int>(tossOffInfo.size())) {
    Unhook();
    return;
  }
  currentTossOffInfo = tossOffInfo[static_cast<size_t>(section)];
  // Handlers hold their own copy of direction and threshold, so units already in play must be set
  // up again. Later spawns get the values in OnUnitSpawned.
  for (auto& h : handlers)
    if (TossOffScreenUnitHandler* handler = h.Get(); handler && handler->Unit.Get())
      handler->Init(currentTossOffInfo.PossibleDirection, static_cast<float>(hpTrigger.GetHPToTrigger(*handler->Unit)));
  // Called for a zero force too, because that is what ends the wind of the previous section.
  if (WindForceApplier* wind = windForceApplier.Get()) wind->Activate(currentTossOffInfo.WindForce);
  SetCollidersForCurrent();
}

void TossOffScreenManager::Switch(const std::vector<Engine::Ref<Engine::Collider>>& list, bool on) {
  for (auto& c : list)
    if (Engine::Collider* col = c.Get()) col->SetEnabled(on);
}

// An enabled collider is a closed side. Left disables the left list and keeps the right one on,
// Both disables the two lists, and None enables them.
void TossOffScreenManager::SetColliders(PossibleTossDirection direction) {
  Switch(leftColliders, direction == Direction::None || direction == Direction::Right);
  Switch(rightColliders, direction == Direction::None || direction == Direction::Left);
}

// Closes both sides between sections; the next section start applies the current rule again.
void TossOffScreenManager::OnSectionCompleted() {
  Switch(leftColliders, true);
  Switch(rightColliders, true);
}

void TossOffScreenManager::OnUnitSpawned(Unit* unit) {
  // A unit that already carries a handler is skipped, which prevents a second handler and a second
  // death callback.
  if (!unit || unit->GetComponent<TossOffScreenUnitHandler>()) return;
  auto* handler = unit->gameObject()->AddComponent<TossOffScreenUnitHandler>();
  if (!handler) return;
  handler->Init(currentTossOffInfo.PossibleDirection, static_cast<float>(hpTrigger.GetHPToTrigger(*unit)));
  handlers.emplace_back(handler);
  if (auto* d = dynamic_cast<Core::DyingHandler*>(unit->MyDyingHandler()))
    d->OnUnitDied.Add(Engine::Callback<Unit*>(this, &TossOffScreenManager::OnUnitDied, "OnUnitDied"));
}

void TossOffScreenManager::OnUnitDied(Unit* unit) {
  if (!unit) return;
  // A player with more than one life keeps both handler and callback for the next life.
  if (auto* slot = dynamic_cast<Core::PlayerSlot*>(unit->MyPlayerSlot()); unit->hasPlayerSlot && slot && slot->Lives() > 1) return;
  if (auto* handler = unit->GetComponent<TossOffScreenUnitHandler>()) {
    // The reference leaves the list before the component is destroyed, and entries that are
    // already dead go with it.
    std::erase_if(handlers, [handler](auto& r) { return r.Get() == handler || !r.Get(); });
    world()->Destroy(handler);
  }
  if (auto* d = dynamic_cast<Core::DyingHandler*>(unit->MyDyingHandler()))
    d->OnUnitDied.Remove(Engine::Callback<Unit*>(this, &TossOffScreenManager::OnUnitDied, "OnUnitDied"));
}

void TossOffScreenManager::Update() {
  // Without the forced rule the left bound is not moved along with the camera either.
  if (!currentTossOffInfo.ForceKeepInBoundsAboveTriggerHP) return;
  Core::GameManager* gm = Manager();
  if (!gm) return;
  Core::GameBound* left = gm->Bound(Core::GameBound::BoundType::Left);
  Core::GameBound* right = gm->Bound(Core::GameBound::BoundType::Right);
  for (auto& h : handlers) {
    TossOffScreenUnitHandler* handler = h.Get();
    Unit* u = handler ? handler->Unit.Get() : nullptr;
    // Units at or above the threshold are held: with 30, a unit at 30 hp is kept inside and one at
    // 29 is left alone.
    if (!u || !u->MyStats() || u->MyStats()->hp < static_cast<float>(hpTrigger.GetHPToTrigger(*u))) continue;
    // A missing bound counts as very far away, so it is neither crossed nor the nearest.
    const float dL = left ? left->GetDistance(*u) : 1e9f;
    const float dR = right ? right->GetDistance(*u) : 1e9f;
    if (Core::Character::AnimatorController* a = u->Animator()) {
      a->DistanceToBoundL = dL;
      a->DistanceToBoundR = dR;
      a->DistanceToNearestBound = std::min(dL, dR);
    }
    Core::Character::CharacterMovement* m = u->MyCharacterMovement();
    const Engine::Vector3 p = u->transform()->position();
    // A negative distance is the depth past the bound, and the unit is put back by just that much.
    // At x = -12 with dL = -2 it lands on -10; at x = 12 with dR = -2 it lands on 10. The left
    // side wins if both are negative.
    if (m && dL < 0) m->TeleportTo({p.x - dL, p.y, p.z}, true);
    else if (m && dR < 0) m->TeleportTo({p.x + dR, p.y, p.z}, true);
  }
  Core::CameraMovement* cam = Core::CameraMovement::HasInstance() ? Core::CameraMovement::Instance() : nullptr;
  // Only x follows the camera's left edge. This comes after the loop, so the units above were
  // measured against the bound's position before this move.
  if (left && cam) {
    const Engine::Vector3 p = left->transform()->position();
    left->transform()->SetPosition({cam->GetLeftXPos(), p.y, p.z});
  }
}

}  // namespace Ombrak
