/*
 * Puts one unit into a shared attack and takes it out again. Syncing stores the partner, picks the
 * variant and raises two flags: a routine on the owner drops the start flag a frame later, while
 * the other stays up until the exit call.
 */
#include "game/character/ComboAttack.h"

#include "engine/routines/Waits.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/Unit.h"

namespace Ombrak {

namespace {
// Looks the unit up again after the wait, because it or its combo part may be gone by the next
// frame.
Engine::Routine EndPulse(Engine::Ref<Core::Character::Unit> owner) {
  co_await Engine::NextFrame();
  if (auto* u = owner.Get())
    if (auto* c = u->ComboAttack()) c->ComboAttackStarted = false;
}
}  // namespace

ComboAttack::ComboAttack(Core::Character::Unit* owner) : unitSuperior(owner) {}

void ComboAttack::SetComboPartner(Core::Character::Unit* u) { comboPartner_ = u; }

void ComboAttack::OnComboSynced(const ComboAttackGlobalData::CharacterComboInfo& row,
                                Core::Character::Unit* comboPartner) {
  comboPartner_ = comboPartner;
  auto* owner = unitSuperior.Get();
  auto* ps = owner ? owner->MyCharacterPlaystyle() : nullptr;
  // Only the first character is compared: two partners of the same type both play the first variant.
  bool first = ps && ps->CharacterType && row.FirstCharacter && ps->CharacterType->name() == row.FirstCharacter->name();
  AnimationVariant = first ? row.FirstCharacterAnimationVariant : row.SecondCharacterAnimationVariant;
  InComboAttack = true;
  ComboAttackStarted = true;
  if (owner) owner->StartRoutine(EndPulse(unitSuperior));
}

void ComboAttack::OnComboExit() {
  comboPartner_ = nullptr;
  InComboAttack = false;
}

}  // namespace Ombrak
