/*
 * Ties a unit to its behaviour tree and fact gatherer. OnFirstFrame finds the tree on the same
 * object and stores a reference to this controller in it, which is how tasks reach the gatherer
 * and the running handler. Update refreshes the facts first and then starts an anti-overlap pass,
 * whose guard is shared by the controllers of one world, so a pass begun by one of them serves the
 * whole enemy list.
 */
#include "game/ai/BehaviourTreeAIController.h"

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/physics/CharacterController.h"
#include "game/ai/AntiOverlap.h"
#include "game/ai/SharedBehaviourTreeAIController.h"
#include "game/ai/WorldState.h"
#include "game/character/AnimatorController.h"
#include "game/character/IGrappleView.h"
#include "game/character/SideRunningDoubleTap.h"
#include "game/character/Unit.h"

namespace Core::AI {

ENGINE_REGISTER_CLASS(BehaviourTreeAIController, "Core.AI.BehaviourTreeAIController");

namespace {
struct TreePassState {
  AntiOverlapGuard guard;
};

// Asked when the pushes are applied, a frame after the positions were copied, so an enemy hit or
// grappled in between stays where it is. A missing animator or grapple handler does not bar the
// push, but a missing or disabled character controller does.
bool TreePassMovable(Core::Character::Unit& u) {
  if (u.IsImmune()) return false;
  if (auto* bridge = u.Animator(); bridge && (bridge->InGround || bridge->IsHit)) return false;
  if (auto* grab = u.MyGrappleHandler(); grab && (grab->IsGrappled() || grab->IsGrappling())) return false;
  auto* cc = u.MyCharacterController();
  return cc && cc->IsEnabled() && cc->gameObject()->activeInHierarchy();
}
}  // namespace

BehaviourTreeAIController* SharedBehaviourTreeAIController::Get() const { return Value().Get(); }

BehaviourTreeAIController::BehaviourTreeAIController() = default;
BehaviourTreeAIController::~BehaviourTreeAIController() = default;

AntiOverlapGuard& BehaviourTreeAIController::AntiOverlapState(const Engine::Component* near) {
  return WorldState<TreePassState>(near).guard;
}

AIInfoGatherer* BehaviourTreeAIController::InfoGatherer() {
  if (!aiInfoGatherer) aiInfoGatherer = std::make_unique<AIInfoGatherer>(dynamic_cast<Core::Character::Unit*>(Unit()));
  return aiInfoGatherer.get();
}

bool BehaviourTreeAIController::AIEnabled() const {
  Engine::BT::BehaviorTree* t = behaviorTree.Get();
  return t && t->IsEnabled();
}

void BehaviourTreeAIController::SetAIEnabled(bool enabled) {
  if (Engine::BT::BehaviorTree* t = behaviorTree.Get()) t->SetEnabled(enabled);
}

// Has no effect until OnFirstFrame has made the handler.
void BehaviourTreeAIController::SetRunning(bool value) {
  if (AIRunningHandler) AIRunningHandler->SetRunning(value);
}

void BehaviourTreeAIController::OnFirstFrame() {
  Controller::OnFirstFrame();
  AIRunningHandler = std::make_shared<Core::Character::AIRunning>();
  SetRunningHandler(AIRunningHandler);
  behaviorTree = gameObject()->GetComponent<Engine::BT::BehaviorTree>();
  // Every task of the tree reaches this controller through the tree's variable.
  if (Engine::BT::BehaviorTree* t = behaviorTree.Get())
    t->SetVariableValue(SharedBehaviourTreeAIController::VariableName, Engine::Ref<BehaviourTreeAIController>(this));
  // Destroys any gatherer that InfoGatherer() made earlier, so a raw pointer taken before the
  // first frame must not be kept past it.
  aiInfoGatherer = std::make_unique<AIInfoGatherer>(dynamic_cast<Core::Character::Unit*>(Unit()));
}

void BehaviourTreeAIController::Update() {
  InfoGatherer()->GatherInfo(transform()->position());
  if (!IsAntiOverlapCalculating(this)) AntiOverlap();
}

void BehaviourTreeAIController::AntiOverlap() {
  StartAntiOverlapPass(*this, AntiOverlapState(this), true, &TreeAntiOverlapPushes, &TreePassMovable);
}

Engine::Routine BehaviourTreeAIController::Restart() {
  Engine::BT::BehaviorTree* t = behaviorTree.Get();
  if (!t || !t->IsEnabled()) co_return;
  t->SetEnabled(false);
  co_await Engine::NextFrame();
  // Looked up again because the tree may have been destroyed during the wait.
  if (Engine::BT::BehaviorTree* again = behaviorTree.Get()) again->SetEnabled(true);
}

}  // namespace Core::AI
