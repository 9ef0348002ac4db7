/*
 * Plays a simple fighter by weighted chance. Evaluate lets Decide through once per
 * DecisionInterval, Decide draws from one of the three tables filled in the constructor, and the
 * drawn lambda sends a move or a walk to controller_. The attacked_ flag links one decision to the
 * next.
 */
#include "game/ai/SimpleAI.h"

#include <cmath>

#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/ai/ICharacterRoster.h"
#include "game/ai/SimpleAIController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"

namespace Core {

using Core::Character::MoveType;
using Core::Character::Unit;

// The lambdas capture this, so a copy of the object would still act through the original. Weights
// 5, 2 and 1 give Approach five draws in eight.
SimpleAI::SimpleAI(SimpleAIController* controller) : controller_(controller) {
  actionsToChoose.AddAction({"Approach", [this] { WalkTo(1); }}, 5);
  actionsToChoose.AddAction({"Keep distance", [this] { WalkTo(2.5f); }}, 2);
  actionsToChoose.AddAction({"Wait", {}}, 1);
  attackActionsToChoose.AddAction({"Attack", [this] { controller_->AddMove(MoveType::A, true); }}, 4);
  attackActionsToChoose.AddAction({"Block", [this] { controller_->AddMove(MoveType::Block, true); }}, 1);
  afterAttackActionsToChoose.AddAction({"Follow up", [this] { controller_->AddMove(MoveType::A, true); }}, 2);
  afterAttackActionsToChoose.AddAction({"Step back", [this] { WalkTo(2.5f); }}, 2);
  afterAttackActionsToChoose.AddAction({"Wait", {}}, 1);
}

Unit* SimpleAI::Unit() const { return controller_ ? dynamic_cast<Core::Character::Unit*>(controller_->Unit()) : nullptr; }

Unit* SimpleAI::Target(Engine::Vector3& outDistance) const {
  Core::Character::Unit* u = Unit();
  auto* roster = u ? Engine::ServiceRegistry::Find<AI::ICharacterRoster>(u) : nullptr;
  if (!roster) return nullptr;
  for (Core::Character::Unit* p : roster->Players())
    if (p) {
      outDistance = p->UnitPosition() - u->UnitPosition();
      return p;
    }
  return nullptr;
}

bool SimpleAI::CanAttack() const {
  Engine::Vector3 d;
  // Target writes d only when it finds a player, so it has to be tested first.
  return Target(d) && std::fabs(d.x) < 1.2f && std::fabs(d.z) < 0.4f;
}

void SimpleAI::WalkTo(float sideOffset) {
  Engine::Vector3 d;
  Core::Character::Unit* target = Target(d);
  // A target implies a controller, because Unit() yields none without one.
  if (!target || controller_->ControllerBlocked()) return;
  // With d.x = 3 and an offset of 1, side is -1: the unit stops one unit left of the target.
  const float side = d.x > 0 ? -sideOffset : sideOffset;  // on this unit's side of the target
  controller_->GoToPosition(
      Core::Character::PositionTarget(target->transform(),
                                      [side](Engine::Transform* t) { return t->position() + Engine::Vector3{side, 0, 0}; }),
      false, true, 2, 1, true, 0.3f);
}

void SimpleAI::Evaluate() {
  const float now = Engine::Time::time();
  if (now - lastDecision_ < DecisionInterval) return;
  lastDecision_ = now;
  Decide();
}

void SimpleAI::Decide() {
  NamedAction pick;
  if (attacked_) {
    pick = afterAttackActionsToChoose.GetAction();
    attacked_ = false;
  } else if (CanAttack()) {
    pick = attackActionsToChoose.GetAction();
    // Set for Block as well as Attack.
    attacked_ = true;
  } else {
    pick = actionsToChoose.GetAction();
  }
  CurrentActionName = pick.act ? pick.name : std::string();
  if (pick.act) pick.act();
  OnDecide.Invoke();
}

}  // namespace Core
