#pragma once
// Cooperative combo grabs: when two or more heroes hold one enemy, the global data says for that
// exact set of heroes who holds the victim, where each stands, which animation variant each
// plays and which attack each performs on a press of A. The victim's ComboGrab runs it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"
#include "game/character/Unit.h"

namespace Engine {
class FieldVisitor;
}
namespace Core {
class AttackConfig;
}
namespace Core::Character {
class BaseCharacterPlaystyleSO;
struct MoveInstance;
class Unit;
}  // namespace Core::Character

namespace Ombrak::MultipleGrab {

using Core::Character::Unit;

enum class Character { Zeziz = 0, VuzeDad = 1, Vava = 2, LiuVedade = 3 };
ENGINE_ENUM_NAMES(Character, {"Zeziz", 0}, {"VuzeDad", 1}, {"Vava", 2}, {"LiuVedade", 3})

struct CharacterPair {
  MultipleGrab::Character FirstCharacter = MultipleGrab::Character::Zeziz;
  MultipleGrab::Character SecondCharacter = MultipleGrab::Character::Zeziz;
  void VisitFields(Engine::FieldVisitor& v);
};

struct CharacterComboInfo {
  MultipleGrab::Character Character = MultipleGrab::Character::Zeziz;
  int AnimationVariant = 0;
  std::shared_ptr<Core::AttackConfig> AttackConfig;
  Engine::Vector3 InitialPositionOffset;
  Engine::Vector3 CharacterOffsetOnAttack;
  void VisitFields(Engine::FieldVisitor& v);
};

struct ComboInfo {
  std::vector<CharacterComboInfo> Infos;
  MultipleGrab::Character HoldingUnit = MultipleGrab::Character::Zeziz;
  Engine::Vector3 GrabbedUnitOffset;
  std::vector<CharacterPair> ForcedOppositeCharacters;
  void VisitFields(Engine::FieldVisitor& v);
};

class MultipleGrabGlobalData : public Engine::DataAsset {
 public:
  /// Playstyles in the order of `Character`: a unit's character is its playstyle's index.
  std::vector<std::shared_ptr<Core::Character::BaseCharacterPlaystyleSO>> Characters;
  std::vector<ComboInfo> Data;
  void VisitFields(Engine::FieldVisitor& v) override;

  /// The unit's character, -1 when its playstyle is not listed.
  int UnitToCharacter(const Unit* unit) const;
  std::vector<int> UnitsToCharacters(const std::vector<Unit*>& units) const;
  /// The last entry of `Data` with exactly these characters.
  std::pair<bool, ComboInfo> GetCombo(const std::vector<int>& characters) const;
  using UnitInfos = std::map<const Unit*, CharacterComboInfo>;
  std::tuple<bool, ComboInfo, UnitInfos> GetCharacterComboInfo(const std::vector<Unit*>& units) const;
  /// The matching combo, or an empty one after a log line.
  ComboInfo GetCurrentComboInfo(const std::vector<Unit*>& units) const;
};

struct MultipleGrabArgs {
  Engine::Ref<Unit> GrabbedUnit;
  std::vector<Engine::Ref<Unit>> GrabbingUnits;
  std::function<void()> OnComboAttack;
  bool IsNull() const { return !GrabbedUnit.Get() && GrabbingUnits.empty(); }
  std::vector<Unit*> Holders() const;
};

class ComboGrab {
 public:
  ComboGrab(std::shared_ptr<MultipleGrabGlobalData> globalData, Unit* owner);
  ~ComboGrab();

  /// Starts or restarts the combo on this, the victim's, combo grab.
  void OnMultipleGrab(Unit* victim);
  void OnAPressed(const Core::Character::MoveInstance& move);
  void OnComboGrabAttack();
  /// The finishing hit: once per combo, however many holders finish at once.
  void HitUnit(const std::function<void()>& hitAction, bool stopGrapple);
  void StopGrapple();
  void OnComboGrabAttackEnded();
  /// A holder letting go of this victim drops out of its combo and its press listener.
  void Leave(Unit* holder);

  const MultipleGrabArgs& comboGrabArgs() const { return args_; }
  const ComboInfo& currentComboInfo() const { return info_; }
  bool canGetHit = true;

 private:
  void RebuildPositions();
  void MoveToCorrectPosition(Unit* hero, Engine::Vector3 p, Engine::Vector3 offset, bool invertSide);
  void ResetUnit(Unit* u);
  bool InComboGrab(const Unit* u) const;
  /// The combo grab of the victim `holder` holds, if any.
  static ComboGrab* HeldVictimsCombo(const Unit* holder);
  void Subscribe(Unit* u);
  void Unsubscribe(Unit* u);
  void BreakComboGrappleIfLast();
  void LockCamera(bool locked);
  void StartHolderAttacks();

  std::shared_ptr<MultipleGrabGlobalData> globalData;
  Engine::Ref<Unit> unitSuperior;
  MultipleGrabArgs args_;
  ComboInfo info_;
  bool cameraLocked_ = false;
};

}  // namespace Ombrak::MultipleGrab
