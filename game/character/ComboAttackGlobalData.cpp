/*
 * Finds the row that lets two units attack together. Each unit is reduced to its character type
 * and the config of its current attack, and both are compared by asset name with the rows, in
 * either order.
 */
#include "game/character/ComboAttackGlobalData.h"

#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"

ENGINE_REGISTER_CLASS(ComboAttackGlobalData, "ComboAttackGlobalData");

namespace {

struct Side {
  const Ombrak::CharacterTypeSO* type = nullptr;
  const Core::AttackConfig* config = nullptr;
};

// Each step allows for a null before it, so a unit without a playstyle or combat part gives a side
// with null members. The pointers own nothing and serve one lookup.
Side SideOf(const Core::Character::Unit* u) {
  Side s;
  auto* ps = u ? u->MyCharacterPlaystyle() : nullptr;
  s.type = ps ? ps->CharacterType.get() : nullptr;
  auto* combat = u ? u->GetComponent<Core::Character::UnitCombat>() : nullptr;
  auto* dealer = combat ? combat->MyAttackDealer() : nullptr;
  s.config = dealer ? dealer->AttackConfig().get() : nullptr;
  return s;
}

// Copies of an asset with the same name match.
template <class A, class B>
bool SameName(const A& a, const B* b) {
  // A missing asset is no match, not even against another missing one, so a row lacking a config
  // never pairs.
  return a && b && a->name() == b->name();
}

}  // namespace

void ComboAttackGlobalData::CharacterComboInfo::VisitFields(Engine::FieldVisitor& v) {
  v.Field("FirstCharacter", FirstCharacter);
  v.Field("SecondCharacter", SecondCharacter);
  v.Field("FirstCharacterConfigToSyncCombo", FirstCharacterConfigToSyncCombo);
  v.Field("FirstCharacterAnimationVariant", FirstCharacterAnimationVariant);
  v.Field("SecondCharacterConfigToSyncCombo", SecondCharacterConfigToSyncCombo);
  v.Field("SecondCharacterAnimationVariant", SecondCharacterAnimationVariant);
}

void ComboAttackGlobalData::ComboInfo::VisitFields(Engine::FieldVisitor& v) { v.Field("Infos", Infos); }

void ComboAttackGlobalData::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("comboInfo", comboInfo);
}

std::pair<bool, ComboAttackGlobalData::CharacterComboInfo> ComboAttackGlobalData::GetCorrectCharacterComboInfo(
    const Core::Character::Unit* unit1, const Core::Character::Unit* unit2) const {
  Side a = SideOf(unit1), b = SideOf(unit2);
  // A missing type ends the search here; a missing config is refused later by SameName.
  if (!a.type || !b.type) return {false, {}};
  auto matches = [](const CharacterComboInfo& row, const Side& first, const Side& second) {
    return SameName(row.FirstCharacter, first.type) && SameName(row.FirstCharacterConfigToSyncCombo, first.config) &&
           SameName(row.SecondCharacter, second.type) && SameName(row.SecondCharacterConfigToSyncCombo, second.config);
  };
  // The earliest matching row wins and is returned in its own order. For a row of A and B asked
  // with units B and A, the second test matches and A is still FirstCharacter, so each partner has
  // to compare types to find its variant.
  for (auto& row : comboInfo.Infos)
    if (matches(row, a, b) || matches(row, b, a)) return {true, row};
  return {false, {}};
}
