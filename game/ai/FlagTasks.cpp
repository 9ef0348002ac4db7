/*
 * Leaf tasks that set, clear and read timed flags, test immunity and wait. Flag names are hashed
 * once in OnAwake and the hash is the key on later ticks, so a name changed afterwards has no
 * effect until the next wake-up. Local flags live in the controller's own gatherer, while global
 * ones go through static functions of AIInfoGatherer that also receive the controller. The
 * durations tuned by aggression are fixed at wake-up as well.
 */
#include "game/ai/FlagTasks.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/StringHash.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/AggressionTuning.h"
#include "game/ai/BehaviourTreeAIController.h"
#include "game/ai/TaskSupport.h"
#include "game/character/Unit.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(SetFlag, "Core.AI.SetFlag");
ENGINE_REGISTER_CLASS(ResetFlag, "Core.AI.ResetFlag");
ENGINE_REGISTER_CLASS(GetFlag, "Core.AI.GetFlag");
ENGINE_REGISTER_CLASS(IsImmune, "Core.AI.IsImmune");
ENGINE_REGISTER_CLASS(WaitTime, "Core.AI.WaitTime");

using namespace TaskSupport;
using TaskStatus = Engine::BT::TaskStatus;

void SetFlag::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("flag", flag);
  v.Field("flagType", flagType);
  v.Field("time", time);
  v.Field("agressionBoost", agressionBoost);
}
void SetFlag::OnAwake() {
  SimpleAction::OnAwake();
  flagInt = Engine::StringToHash(flag);
  // The factor -1 makes aggression shorten the time: with time 5, agressionBoost 2 and an
  // aggression of 1, Time is 3.
  Time = AggressionTuned(myController.Get(), time, agressionBoost, -1);
}
TaskStatus SetFlag::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  if (flagType == FlagType::Global)
    AIInfoGatherer::SetGlobalFlag(flagInt, Time, c);
  else if (c)
    c->InfoGatherer()->SetFlag(flagInt, Time);
  return TaskStatus::Success;
}

void ResetFlag::VisitFields(Engine::FieldVisitor& v) {
  SimpleAction::VisitFields(v);
  v.Field("flag", flag);
  v.Field("flagType", flagType);
}
void ResetFlag::OnAwake() {
  SimpleAction::OnAwake();
  flagInt = Engine::StringToHash(flag);
}
TaskStatus ResetFlag::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  if (flagType == FlagType::Global)
    AIInfoGatherer::ResetGlobalFlag(flagInt, c);
  else if (c)
    c->InfoGatherer()->ResetFlag(flagInt);
  return TaskStatus::Success;
}
// Runs the ordinary reset and drops its status, since an abort has no result to hand back.
void ResetFlag::OnConditionalAbort() {
  SimpleAction::OnConditionalAbort();
  (void)OnUpdate();
}

void GetFlag::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("flag", flag);
  v.Field("flagType", flagType);
  v.Field("returnOnFlag", returnOnFlag);
  v.Field("returnOnNoFlag", returnOnNoFlag);
}
void GetFlag::OnAwake() { flagInt = Engine::StringToHash(flag); }
TaskStatus GetFlag::OnUpdate() {
  BehaviourTreeAIController* c = myController.Get();
  // A local flag reads as not set when there is no controller, which gives returnOnNoFlag.
  const bool set = flagType == FlagType::Global ? AIInfoGatherer::GetGlobalFlag(flagInt, c)
                                                : c && c->InfoGatherer()->GetFlag(flagInt);
  return set ? returnOnFlag : returnOnNoFlag;
}

void IsImmune::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("OnTrue", OnTrue);
  v.Field("OnFalse", OnFalse);
}
TaskStatus IsImmune::OnUpdate() {
  auto* u = UnitOf(myController.Get());
  // Having no unit counts as not immune.
  return u && u->IsImmune() ? OnTrue : OnFalse;
}

void WaitTime::VisitFields(Engine::FieldVisitor& v) {
  SimpleConditional::VisitFields(v);
  v.Field("waitTime", waitTime);
  v.Field("agressionBoost", agressionBoost);
}
void WaitTime::OnAwake() { _waitTime = AggressionTuned(myController.Get(), waitTime, agressionBoost, -1); }
// The deadline is taken anew on each start, so a task entered again waits its full time.
void WaitTime::OnStart() { waitUntilTime = Now() + _waitTime; }
// The comparison is strict: started at 10 with a _waitTime of 2, the task still runs at exactly 12
// and succeeds on the first tick after it.
TaskStatus WaitTime::OnUpdate() { return waitUntilTime < Now() ? TaskStatus::Success : TaskStatus::Running; }

}  // namespace Core::AI
