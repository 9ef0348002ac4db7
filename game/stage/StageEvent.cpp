/*
 * Hands a subclass's event entries to the game manager at start, each keyed by its event type and
 * this component's StageEventID.
 */
#include "game/stage/StageEvent.h"

#include "engine/core/Log.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/stage/StageServices.h"

namespace Core {

void StageEvent::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("StageEventID", StageEventID);
}

void StageEvent::Start() {
  IGameManager* gm = Engine::ServiceRegistry::Find<IGameManager>(this);
  if (!gm) {
    Engine::Log::WarningOn(this, "Stage event {}: no game manager; its groups spawn without it", StageEventID);
    return;
  }
  // GetEvents returns by value, so the functions can be moved out of the temporary, which lives
  // until the loop ends.
  for (EventAndType& e : GetEvents())
    gm->SubscribeEvent({e.stageEventType, StageEventID}, std::move(e.stageAction), std::move(e.canExecute));
}

}  // namespace Core
