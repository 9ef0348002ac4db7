#pragma once
// The heroes' cooperative grab attack: the striking part ("grab") and its landing ("land"),
// which finishes the combo by asking the victim's combo grab to take the blow once.
#include <string>
#include <vector>

#include "game/character/BasicCharacterBehaviour.h"

namespace Core::Character {

class DoubleGrabAttack : public BasicCharacterBehaviour::AttackState {
 public:
  using AttackState::AttackState;
  void OnStateEnter(bool isRepeating) override;
  void OnStateUpdate() override;
};

class DoubleGrabAttackLand : public DoubleGrabAttack {
 public:
  /// What the hero does besides the common attack steps: a facing lock set at entry, the lock
  /// lifted and the controller's collisions back on at exit.
  struct Options {
    bool lockFacingOnEnter = true;
    bool unlockFacingOnExit = true;
    bool collisionsOnExit = true;
  };
  DoubleGrabAttackLand(IUnit* c, std::vector<std::string> n, Options o) : DoubleGrabAttack(c, std::move(n)), options(o) {}
  Options options;
  void OnStateEnter(bool isRepeating) override;
  void OnStateExit(bool isRepeating) override;
};

/// Registers each hero's double-grab states under that hero's state names.
void AddDoubleGrabStates(IUnit* unit, AnimatorController& animator);

}  // namespace Core::Character
