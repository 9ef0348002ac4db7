#include "game/ai/CustomBehaviourManager.h"

#include "engine/behaviour/BehaviorManager.h"
#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(CustomBehaviourManager, "Core.AI.CustomBehaviourManager");

void CustomBehaviourManager::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("updateInterval", updateInterval);
  v.Field("behavioursEnabled", behavioursEnabled);
}

void CustomBehaviourManager::Start() {
  behavioursEnabled = true;
  StartRoutine(TickTrees());
}

Engine::Routine CustomBehaviourManager::TickTrees() {
  // Ticks are due every interval from the start, so frames that end past a due time do not
  // slow the trees down: they advance ten times a second whatever the frame rate.
  double due = Engine::Time::timeAsDouble();
  do {
    due += updateInterval;
    co_await Engine::WaitUntil([due] { return Engine::Time::timeAsDouble() >= due - 1e-6; });
    Engine::BT::BehaviorManager::Of(*world()).Tick();
  } while (behavioursEnabled);
}

}  // namespace Core::AI
