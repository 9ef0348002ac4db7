#include "game/ai/CustomBehaviourManager.h"

#include "engine/behaviour/BehaviorManager.h"
#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/scene/World.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(CustomBehaviourManager, "Core.AI.CustomBehaviourManager");

void CustomBehaviourManager::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("updateInterval", updateInterval);
}

void CustomBehaviourManager::Start() {
  behavioursEnabled = true;
  StartRoutine(TickTrees());
}

Engine::Routine CustomBehaviourManager::TickTrees() {
  do {
    co_await Engine::WaitForSeconds(updateInterval);
    Engine::BT::BehaviorManager::Of(*world()).Tick();
  } while (behavioursEnabled);
}

}  // namespace Core::AI
