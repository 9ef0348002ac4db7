#pragma once
// The move controller of units that think with a behaviour tree. Each frame it refreshes its
// fact gatherer and starts the anti-overlap pass when none is in flight; its tree (the
// behaviour-tree component on the same object) is advanced by the tick manager and acts only
// through this controller's operations.
#include <memory>

#include "engine/behaviour/BehaviorTree.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/ai/AIInfoGatherer.h"
#include "game/ai/AntiOverlapPass.h"
#include "game/character/Controller.h"

namespace Engine::BT {
class Task;
}
namespace Core::Character {
class AIRunning;
}

namespace Core::AI {

class BehaviourTreeAIController : public Core::Character::Controller {
 public:
  BehaviourTreeAIController();
  ~BehaviourTreeAIController() override;

  std::unique_ptr<AIInfoGatherer> aiInfoGatherer;
  Engine::Ref<Engine::BT::BehaviorTree> behaviorTree;
  std::shared_ptr<Core::Character::AIRunning> AIRunningHandler;
  /// The action that holds the floor; compared, never followed (nothing in the game sets it).
  const Engine::BT::Task* CurrentRunningAction = nullptr;

  /// The gatherer; made for the unit on first use when the first frame has not run yet.
  AIInfoGatherer* InfoGatherer();
  bool AIEnabled() const;
  void SetAIEnabled(bool enabled);
  float LastActionEndTime() const { return lastActionEndTime_; }
  void SetLastActionEndTime(float t) { lastActionEndTime_ = t; }
  void SetRunning(bool value);
  /// Switches an enabled tree off for one frame and on again.
  Engine::Routine Restart();
  void AntiOverlap();

  /// The class-wide pass state (per world): `calculating` is IsAntiOverlapCalculating,
  /// `lastInvokeTime` AntiOverlapLastInvokeTime.
  static AntiOverlapGuard& AntiOverlapState(const Engine::Component* near);
  static bool IsAntiOverlapCalculating(const Engine::Component* near) { return AntiOverlapState(near).calculating; }
  static float AntiOverlapLastInvokeTime(const Engine::Component* near) { return AntiOverlapState(near).lastInvokeTime; }

 protected:
  void OnFirstFrame() override;
  void Update() override;

 private:
  float lastActionEndTime_ = -1;
};

}  // namespace Core::AI
