/*
 * Starts the bags of a stage's bag event one after another and holds back section changes while
 * they fall. GetEvents() hands the stage a callback that starts Run() if no run is active and the
 * object is active in the scene. Run() sets the hold, starts the bags, polls AllOpen() each frame
 * and then lets the groups go on.
 */
#include "game/stage/BagsStandIn.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/stage/Bag.h"
#include "game/stage/GameManager.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(BagsStandIn, "Core.Stages.BagsStandIn");

void BagsStandIn::VisitFields(Engine::FieldVisitor& v) {
  StageEvent::VisitFields(v);
  v.Field("bags", bags);
  v.Field("timeLimit", timeLimit);
}

std::vector<StageEvent::EventAndType> BagsStandIn::GetEvents() {
  std::vector<EventAndType> out;
  out.emplace_back(
      ::StageEventType::Bags,
      [this] {
        if (!running_ && gameObject()->activeInHierarchy()) StartRoutine(Run());
      },
      [] { return true; });
  return out;
}

// Empty or dead references count as open, so a destroyed bag can't prolong the hold.
bool BagsStandIn::AllOpen() const {
  for (const auto& b : bags)
    if (const Bag* bag = b.Get(); bag && !bag->AnimationFinished) return false;
  return true;
}

Engine::Routine BagsStandIn::Run() {
  running_ = true;
  auto* gm = dynamic_cast<GameManager*>(Engine::ServiceRegistry::Find<IGameManager>(this));
  // The manager may be destroyed during the waits, so it is looked up again through this reference
  // at the end.
  Engine::Ref<GameManager> gmRef(gm);
  if (gm) gm->preventChangingSection = true;
  // The bags' delays count against the limit too. With a limit of 12 and three delays of 5, the
  // third bag still starts at 15 s, then the loop ends and later bags stay unstarted.
  const float end = Engine::Time::time() + timeLimit;
  Engine::Log::Info("Bags {}: falling", StageEventID);
  for (const auto& b : bags) {
    Bag* bag = b.Get();
    if (!bag) continue;
    if (bag->Delay() > 0) co_await Engine::WaitForSeconds(bag->Delay());
    // The bag may have been destroyed during its delay.
    if ((bag = b.Get())) {
      bag->gameObject()->SetActive(true);
      bag->StartBag();
    }
    if (Engine::Time::time() >= end) break;
  }
  while (!AllOpen() && Engine::Time::time() < end) co_await Engine::NextFrame();
  if (!AllOpen()) Engine::Log::Warning("Bags {}: not every bag opened in {} s; the stage goes on", StageEventID, timeLimit);
  if (GameManager* m = gmRef.Get()) m->ResumeGroupChanges();
  running_ = false;
}

}  // namespace Core::Stages
