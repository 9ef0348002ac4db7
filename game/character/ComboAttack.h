#pragma once
// A unit's part in a co-op double attack: its partner, the variant it plays, and a one-frame
// pulse at the start that lets the animator leave the current attack for the double attack.
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "game/character/Unit.h"
#include "game/character/ComboAttackGlobalData.h"

namespace Ombrak {

class ComboAttack {
 public:
  /// Offsets the heroes' double-attack states place the partners with.
  struct ComboConsts {
    static constexpr Engine::Vector3 DOUBLE_111_START_POS{0.3f, 0, 0};
    static constexpr Engine::Vector3 DOUBLE_111_Z_CHANGE{0, 0, 0.01f};
    static constexpr Engine::Vector3 DOUBLE_111_STRONG_SIDE_CHANGE{0.2f, 0, 0};
    static constexpr Engine::Vector3 DOUBLE_111_SUBTLE_SIDE_CHANGE{0.1f, 0, 0};
  };

  explicit ComboAttack(Core::Character::Unit* owner);

  Core::Character::Unit* ComboPartner() const { return comboPartner_.Get(); }
  void SetComboPartner(Core::Character::Unit* u);
  int AnimationVariant = 0;
  bool InComboAttack = false;
  /// True from the synchronisation until one frame later.
  bool ComboAttackStarted = false;
  Engine::Ref<Core::Character::Unit> unitSuperior;

  /// Starts this unit's side of the double attack of `row` with `comboPartner`. The variant is the
  /// row's first one when the owner's character type is the row's first character, else the second.
  void OnComboSynced(const ComboAttackGlobalData::CharacterComboInfo& row, Core::Character::Unit* comboPartner);
  /// Ends it (called by the double-attack states when they end).
  void OnComboExit();

 private:
  Engine::Ref<Core::Character::Unit> comboPartner_;
};

}  // namespace Ombrak
