#pragma once
// An older action-list AI: three weighted tables of parameterless actions. Each decision takes
// one action from the after-attack table when the previous decision was an attack, else from
// the attack table when the target is in reach (and marks the attack), else from the general
// table; a pick that yields nothing leaves it idle until the next decision. It needs its
// controller at construction, so no class-type reference can choose it, and nothing in the
// game creates it; a controller runs it when given one (`SimpleAIController::_AI`).
#include <functional>
#include <string>

#include "engine/math/Vector3.h"
#include "game/ai/IAIController.h"
#include "game/core/types/ActionEventHandler.h"
#include "game/core/types/RandomAction.h"

namespace Core::Character {
class Unit;
}

namespace Core {

class SimpleAIController;

class SimpleAI : public IAIController {
 public:
  /// A named parameterless action; an empty one does nothing.
  struct NamedAction {
    std::string name;
    std::function<void()> act;
  };
  /// Seconds of game time between decisions.
  static constexpr float DecisionInterval = 0.5f;

  explicit SimpleAI(SimpleAIController* controller);

  RandomAction<NamedAction> actionsToChoose;
  RandomAction<NamedAction> attackActionsToChoose;
  RandomAction<NamedAction> afterAttackActionsToChoose;
  /// The action being performed ("" while idle).
  std::string CurrentActionName;
  /// Raised after each decision.
  Types::ActionEventHandler<> OnDecide;

  /// Each frame: decides again once the interval since the last decision has passed.
  void Evaluate() override;
  /// Picks one action from the table the rules give and runs it.
  void Decide() override;
  bool AttackedLast() const { return attacked_; }

 private:
  Core::Character::Unit* Unit() const;
  /// The first player of the roster, or none; `outDistance` the vector to them.
  Core::Character::Unit* Target(Engine::Vector3& outDistance) const;
  bool CanAttack() const;
  void WalkTo(float sideOffset);

  SimpleAIController* controller_;
  bool attacked_ = false;
  float lastDecision_ = -1e9f;
};

}  // namespace Core
