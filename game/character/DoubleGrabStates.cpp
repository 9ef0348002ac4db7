/*
 * Runs the two parts of a shared grab and registers both for each hero in a table. The strike
 * turns off the hero's collisions with characters on entry; the landing derives from it, so it
 * repeats that entry and shares its update. The landing then goes from the hero's handler to the
 * held enemy's, and from there to the victim and its combo, which takes the blow as a callback.
 */
#include "game/character/DoubleGrabStates.h"

#include <memory>

#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/character/VisualMover.h"
#include "game/combat/ComboGrab.h"
#include "game/combat/GrappleHandler.h"

namespace Core::Character {

namespace {
Core::GrappleHandler* HandlerOf(const Unit* u) { return Core::GrappleHandlerOf(u); }
}  // namespace

void DoubleGrabAttack::OnStateEnter(bool isRepeating) {
  AttackState::OnStateEnter(isRepeating);
  // Through the victim while airborne; the ground keeps the hero's collisions.
  if (CharacterMovement* m = movement()) m->EnableCharacterControllerCollisions(false, false);
}

void DoubleGrabAttack::OnStateUpdate() {
  AttackState::OnStateUpdate();
  // With an attack config set, this override adds nothing to the base update; without one it keeps
  // the push and the movement going itself.
  if (AttackConfig) return;
  if (CharacterMovement* m = movement()) {
    m->SustainConstantSpeed();
    m->UpdateMove(true);
  }
}

void DoubleGrabAttackLand::OnStateEnter(bool isRepeating) {
  if (options.lockFacingOnEnter)
    if (CharacterMovement* m = movement()) m->FlipLock = true;
  DoubleGrabAttack::OnStateEnter(isRepeating);
  Core::GrappleHandler* hands = HandlerOf(unit());
  Core::GrappleHandler* held = hands ? hands->grappledEnemy.Get() : nullptr;
  Unit* victim = held ? held->unit() : nullptr;
  Ombrak::MultipleGrab::ComboGrab* combo = held ? held->ComboGrab() : nullptr;
  if (!victim || !combo) return;
  if (CharacterVisual* v = victim->MyCharacterVisual(); v && v->VisualMover()) v->VisualMover()->ResetRotationAndPosition();
  UnitCombat* own = combat();
  // The victim is looked up again when the callback runs, so one destroyed by then is skipped, and
  // the copied config keeps the blow on this entry's attack.
  Engine::Ref<Unit> target(victim);
  auto config = AttackConfig;
  // Of heroes landing together only the first strikes: the combo takes one blow.
  combo->HitUnit(
      [this, target, own, config] {
        if (Unit* v = target.Get()) HitTheUnit(v, own ? own->MyAttackDealer() : nullptr, config, true, true);
      },
      true);
}

void DoubleGrabAttackLand::OnStateExit(bool isRepeating) {
  AttackState::OnStateExit(isRepeating);
  CharacterMovement* m = movement();
  if (!m) return;
  if (options.unlockFacingOnExit) m->FlipLock = false;
  if (options.collisionsOnExit) m->EnableCharacterControllerCollisions(true, false);
}

void AddDoubleGrabStates(IUnit* unit, AnimatorController& animator) {
  struct Hero {
    const char* grab;
    const char* land;
    DoubleGrabAttackLand::Options options;
  };
  // The flags are lock facing on entry, unlock it on exit, collisions on at exit. With {true,
  // true, false} the exit frees the facing but leaves the collisions off.
  static const Hero heroes[] = {
      {"Vava_A_121_DoubleGrab", "Vava_A_121_DoubleGrab_Land", {false, false, true}},
      {"Zeziz_A_121_DoubleGrab", "Zeziz_A_121_DoubleGrab_Land", {true, true, false}},
      {"Vedade_A_120_DoubleGrab", "Vedade_A_120_DoubleGrab_Land", {true, true, true}},
      {"VuzeDad_A_121_DoubleGrab", "VuzeDad_A_121_DoubleGrab_Land", {true, true, true}},
  };
  for (const Hero& h : heroes) {
    animator.AddState(std::make_shared<DoubleGrabAttack>(unit, std::vector<std::string>{h.grab}), false);
    animator.AddState(std::make_shared<DoubleGrabAttackLand>(unit, std::vector<std::string>{h.land}, h.options), false);
  }
}

}  // namespace Core::Character
