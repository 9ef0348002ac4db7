/*
 * Watches the stage from Update until this door's group is next and the enemies before it are
 * down, then opens once and asks the game manager for the group. GetEvents supplies the matching
 * test, which passes only after the door is open.
 */
#include "game/stage/DoorStandIn.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/Stage.h"
#include "game/stage/StageServices.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(DoorStandIn, "Core.Stages.DoorStandIn");

void DoorStandIn::VisitFields(Engine::FieldVisitor& v) {
  StageEvent::VisitFields(v);
  v.Field("openDelay", openDelay);
}

std::vector<StageEvent::EventAndType> DoorStandIn::GetEvents() {
  std::vector<EventAndType> out;
  out.emplace_back(
      ::StageEventType::Door, [this] { Engine::Log::Info("Door {}: its enemies are out", StageEventID); },
      [this] { return open_; });
  return out;
}

void DoorStandIn::Update() {
  if (open_) return;
  IGameManager* gm = Engine::ServiceRegistry::Find<IGameManager>(this);
  Stage* stage = Engine::ServiceRegistry::Find<Stage>(this);
  CharacterSpawner* spawner = gm ? gm->Spawner() : nullptr;
  const EnemySpawnGroup* next = stage ? stage->NextSectionGroup() : nullptr;
  const bool mine = next && next->enemiesEnableEvent == GroupEnableEvent::InvokeFromIrregulerSource &&
                    next->StageEventType() == StageEventKey{::StageEventType::Door, StageEventID};
  // A failed condition resets the timer, so the quiet time must be unbroken: with a delay of 0.5,
  // an enemy appearing after 0.4 seconds starts it from 0 again.
  if (!mine || !spawner || spawner->NumberOfEnemiesAlive() > 0 || spawner->Players().empty()) {
    waited_ = 0;
    return;
  }
  waited_ += Engine::Time::deltaTime();
  if (waited_ < openDelay) return;
  // Set before the request, so a readiness test run from within that call already finds the door
  // open.
  open_ = true;
  Engine::Log::Info("Door {} opens", StageEventID);
  gm->IrregularGroupChange();
}

}  // namespace Core::Stages
