/*
 * Owns an action-list AI object and drives it frame by frame. The first frame installs the running
 * handler, builds the AI object and subscribes to the stage change, which later rebuilds the
 * object and deactivates the game object. The separation pass is guarded by state shared across
 * the world, so controllers there work from one guard.
 */
#include "game/ai/SimpleAIController.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/ai/AIv2.h"
#include "game/ai/AntiOverlap.h"
#include "game/ai/WorldState.h"
#include "game/character/AnimatorController.h"
#include "game/character/SideRunningDoubleTap.h"
#include "game/character/Unit.h"
#include "game/core/StageChangeRegistry.h"

namespace Core {

ENGINE_REGISTER_CLASS(SimpleAIController, "Core.SimpleAIController");

namespace {
struct ListPassState {
  AI::AntiOverlapGuard guard;
};

// Immune, grounded or hit units are not pushed; a unit without an animator bridge counts as
// movable.
bool ListPassMovable(Core::Character::Unit& u) {
  if (u.IsImmune()) return false;
  auto* bridge = u.Animator();
  return !(bridge && (bridge->InGround || bridge->IsHit));
}
}  // namespace

AI::AntiOverlapGuard& SimpleAIController::AntyOverlapState(const Engine::Component* near) {
  return AI::WorldState<ListPassState>(near).guard;
}

void SimpleAIController::VisitFields(Engine::FieldVisitor& v) {
  Controller::VisitFields(v);
  v.Field("AI", AI);
}

void SimpleAIController::ResetAI() {
  std::unique_ptr<AIv2> ai;
  if (Engine::ClassRegistry::IsA<AIv2>(AI))
    ai = Engine::ClassRegistry::Create<AIv2>(AI);
  else
    Engine::Log::Error("SimpleAIController on {}: '{}' is no action-list AI class; {} used", gameObject()->name(), AI,
                       DefaultAI);
  // Covers a rejected class name as well as a failed creation, so _AI is set after every reset.
  if (!ai) ai = std::make_unique<AIv2>();
  // Initialised before it replaces the old object, which stays in _AI until then.
  ai->Init(this);
  _AI = std::move(ai);
}

void SimpleAIController::OnFirstFrame() {
  Controller::OnFirstFrame();
  SetRunningHandler(std::make_shared<Core::Character::AIRunning>());
  ResetAI();
  if (auto* r = Core::StageChangeRegistry::Instance()) {
    r->RegisterBeforeStageChange(Engine::Callback<>(this, &SimpleAIController::BeforeStageChange, "BeforeStageChange"),
                                 100);
    registered_ = true;
  }
}

void SimpleAIController::BeforeStageChange() {
  ResetAI();
  gameObject()->SetActive(false);
}

void SimpleAIController::OnEnable() { StartRoutine(ClearMovesNextFrame()); }

Engine::Routine SimpleAIController::ClearMovesNextFrame() {
  // Waiting a frame lets the clearing also catch moves added during the frame of enabling.
  co_await Engine::NextFrame();
  ClearMoves();
}

void SimpleAIController::Update() {
  AntyOverlap();
  // _AI stays empty until the first frame has run ResetAI.
  if (_AI) _AI->Evaluate();
}

void SimpleAIController::AntyOverlap() {
  AI::StartAntiOverlapPass(
      *this, AntyOverlapState(this), false,
      [](const std::vector<Engine::Vector3>& pos, const std::vector<Engine::Vector3>&, float dt) {
        return AI::ListAntiOverlapPushes(pos, dt);
      },
      &ListPassMovable);
}

void SimpleAIController::OnDestroy() {
  // Removal repeats the callback, name and 100 used at registration; keep the two in step.
  if (registered_ && Core::StageChangeRegistry::HasInstance())
    if (auto* r = Core::StageChangeRegistry::Instance())
      r->RemoveFromBeforeStageChange(
          Engine::Callback<>(this, &SimpleAIController::BeforeStageChange, "BeforeStageChange"), 100, true);
  Controller::OnDestroy();
}

}  // namespace Core
