#pragma once
// A move controller driven by an action-list AI object: each frame it starts an anti-overlap
// pass when none is in flight and asks its AI object to evaluate. The AI object's class comes
// from the data (`AI`, a class name: `Core.AIv2` or a class derived from it).
#include <memory>
#include <string>

#include "engine/routines/Routine.h"
#include "game/ai/AntiOverlapPass.h"
#include "game/ai/IAIController.h"
#include "game/character/Controller.h"

namespace Core {

class AIv2;

class SimpleAIController : public Core::Character::Controller {
 public:
  static constexpr const char* DefaultAI = "Core.AIv2";
  /// Class of the AI object (a class-type reference).
  std::string AI = DefaultAI;
  std::unique_ptr<IAIController> _AI;

  void VisitFields(Engine::FieldVisitor& v) override;

  /// A new AI object of class `AI`, initialised for this controller.
  void ResetAI();
  void AntyOverlap();
  /// The class-wide pass state (per world).
  static AI::AntiOverlapGuard& AntyOverlapState(const Engine::Component* near);
  static bool IsAntyOverlapCalculating(const Engine::Component* near) { return AntyOverlapState(near).calculating; }
  static float AntyOverlapLastInvokeTime(const Engine::Component* near) {
    return AntyOverlapState(near).lastInvokeTime;
  }

 protected:
  void OnFirstFrame() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Engine::Routine ClearMovesNextFrame();
  void BeforeStageChange();
  bool registered_ = false;
};

}  // namespace Core
