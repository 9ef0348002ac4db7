/*
 * Moves the stage runner onto another story path, on a direct call or from a collider.
 * OnTriggerEnter filters the hit and passes it to the virtual StartCustomPath, which either
 * switches at once or starts a timed routine around the switch. Both ways end in the base
 * SwitchPath and set the shared triggered flag, which closes the entrance to later calls.
 */
#include "game/stage/GoToSecretStage.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/stage/ElevatorStageEvent.h"
#include "game/stage/GameManager.h"

namespace Core {

ENGINE_REGISTER_CLASS(StartCustomStoryPath, "Core.StartCustomStoryPath");
ENGINE_REGISTER_CLASS(GoToSecretStage, "Core.GoToSecretStage");

void StartCustomStoryPath::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("pathID", pathID);
  v.Field("stageIndex", stageIndex);
}

GameManager* StartCustomStoryPath::Manager() const {
  // The lookup goes by interface, so a different implementation makes the cast null, and
  // SwitchPath then returns false.
  return dynamic_cast<GameManager*>(Engine::ServiceRegistry::Find<IGameManager>(this));
}

bool StartCustomStoryPath::SwitchPath() {
  GameManager* gm = Manager();
  Stages::Stage* stage = gm ? gm->Stage() : nullptr;
  return stage && stage->ChangeStoryPath(pathID, stageIndex, Stages::SectionMode::CharacterTeleportToSection);
}

void StartCustomStoryPath::StartCustomPath(Character::Unit* /*unit*/) { SwitchPath(); }

void GoToSecretStage::VisitFields(Engine::FieldVisitor& v) {
  StartCustomStoryPath::VisitFields(v);
  v.Field("elevator", elevator);
  v.Field("onTriggered", onTriggered);
  v.Field("resetTrigger", resetTrigger);
}

void GoToSecretStage::OnTriggerEnter(Engine::Collider* other) {
  if (triggered || !other) return;
  auto* unit = other->gameObject()->GetComponent<Character::Unit>();
  // A unit without a playstyle passes, as casting null gives null.
  if (!unit || dynamic_cast<Character::EnemyCharacterPlaystyleSO*>(unit->MyCharacterPlaystyle())) return;
  GameManager* gm = Manager();
  Stages::Stage* stage = gm ? gm->Stage() : nullptr;
  // Asked here because the elevator branch starts its routine without consulting the runner.
  if (!stage || !stage->CanChanceStoryPath(pathID)) return;
  StartCustomPath(unit);
}

void GoToSecretStage::StartCustomPath(Character::Unit* /*unit*/) {
  if (triggered) return;
  if (!elevator.Get()) {
    // Once per stage run: a second entry would send the players back into the path's start.
    if (!SwitchPath()) return;
    // Set only after a successful switch, so a refused one leaves the entrance usable.
    triggered = true;
    Engine::Log::Info("Secret path {} taken", static_cast<int>(pathID));
    onTriggered.Invoke();
    return;
  }
  if (gameObject()->activeInHierarchy()) StartRoutine(ElevatorSequence());
}

Engine::Routine GoToSecretStage::ElevatorSequence() {
  // Set ahead of the first wait, so anyone entering while the elevator runs is turned away.
  triggered = true;
  GameManager* gm = Manager();
  auto block = [this](bool on) {
    GameManager* m = Manager();
    if (!m || !m->Spawner()) return;
    for (Character::Unit* p : m->Spawner()->Players())
      if (auto* c = p ? p->MyController() : nullptr)
        c->SetControllerBlocked(this, on ? Character::Controller::BlockMode::StartBlock : Character::Controller::BlockMode::StopBlock, true);
  };
  block(true);
  if (Ombrak::ElevatorStageEvent* e = elevator.Get()) e->OpenTheDoor();
  if (gm) gm->BlockBound(true);
  co_await Engine::WaitForSeconds(ElevatorStepTime);
  block(false);
  SwitchPath();
  if (Engine::GameObject* reset = resetTrigger.Get()) reset->SetActive(true);
  // With steps of 2 s, controllers are blocked for the first two seconds, the bounds for all four.
  co_await Engine::WaitForSeconds(ElevatorStepTime);
  onTriggered.Invoke();
  if (GameManager* m = Manager()) {
    m->BlockBound(false);
    m->isSecretLevelOne = true;
  }
}

}  // namespace Core
