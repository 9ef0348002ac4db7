/*
 * Has the controller's gatherer update its facts from the unit's current position, and succeeds
 * even when there is no controller or unit, so it doesn't stop a sequence.
 */
#include "game/ai/GatherInfo.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/character/Unit.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(GatherInfo, "Core.AI.GatherInfo");

void GatherInfo::VisitFields(Engine::FieldVisitor& v) {
  Action::VisitFields(v);
  v.Field("myController", myController);
}

Engine::BT::TaskStatus GatherInfo::OnUpdate() {
  if (BehaviourTreeAIController* c = myController.Get())
    if (auto* u = c->Unit()) c->InfoGatherer()->GatherInfo(u->UnitPosition());
  return Engine::BT::TaskStatus::Success;
}

}  // namespace Core::AI
