#pragma once
// The co-op double attacks: which two characters, each playing which attack, start one together,
// and the variant each partner then plays. Held by the heroes' stats.
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "game/character/CharacterTypeSO.h"

namespace Core {
class AttackConfig;
}
namespace Core::Character {
class Unit;
}

class ComboAttackGlobalData : public Engine::DataAsset {
 public:
  /// One pairing row.
  struct CharacterComboInfo {
    std::shared_ptr<Ombrak::CharacterTypeSO> FirstCharacter;
    std::shared_ptr<Ombrak::CharacterTypeSO> SecondCharacter;
    std::shared_ptr<Core::AttackConfig> FirstCharacterConfigToSyncCombo;
    int FirstCharacterAnimationVariant = 0;
    std::shared_ptr<Core::AttackConfig> SecondCharacterConfigToSyncCombo;
    int SecondCharacterAnimationVariant = 0;
    void VisitFields(Engine::FieldVisitor& v);
  };
  struct CharacterInfo {
    std::shared_ptr<Ombrak::CharacterTypeSO> CharacterType;
    std::shared_ptr<Core::AttackConfig> AttackConfig;
    CharacterInfo() = default;
    CharacterInfo(std::shared_ptr<Ombrak::CharacterTypeSO> characterType, std::shared_ptr<Core::AttackConfig> attackConfig)
        : CharacterType(std::move(characterType)), AttackConfig(std::move(attackConfig)) {}
  };
  struct ComboInfo {
    std::vector<CharacterComboInfo> Infos;
    void VisitFields(Engine::FieldVisitor& v);
  };

  ComboInfo comboInfo;

  /// The first row that pairs the two units' character types and current attacks, in either
  /// order, comparing asset names; (false, empty row) when none does or a type is missing.
  std::pair<bool, CharacterComboInfo> GetCorrectCharacterComboInfo(const Core::Character::Unit* unit1,
                                                                   const Core::Character::Unit* unit2) const;

  void VisitFields(Engine::FieldVisitor& v) override;
};
