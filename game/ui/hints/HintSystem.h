#pragma once
// Owns the interface's control prompts and shows one at a time; a block list pins prompts
// that others must not hide.
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"

namespace UI_Hint {

enum class HintType { None = 0, Select = 1, SelectBack = 2, BackSpeedUp = 3, Skip = 4, CharacterSelection = 5, ReturnToMenu = 6, PauseButtonSkip = 7 };
ENGINE_ENUM_NAMES(HintType, {"None", 0}, {"Select", 1}, {"SelectBack", 2}, {"BackSpeedUp", 3}, {"Skip", 4},
                  {"CharacterSelection", 5}, {"ReturnToMenu", 6}, {"PauseButtonSkip", 7})

class HintSystem : public Engine::Component {
 public:
  ENGINE_CLONEABLE(HintSystem)

  struct Hint {
    HintType hintName = HintType::None;
    Engine::Ref<Engine::GameObject> hintObject;
    void VisitFields(Engine::FieldVisitor& v);
  };

  // ---- scene values ------------------------------------------------------------------------------
  std::vector<Hint> HintArray;
  // ---- state -------------------------------------------------------------------------------------
  std::optional<Hint> CurrentActiveHint;
  std::vector<HintType> blockedHints;

  /// The world's hint system, or none.
  static HintSystem* Of(const Engine::Component* near);

  void ShowHint(HintType hintType);
  void ShowHintReal(HintType hintType) { ShowHint(hintType); }
  /// Hides the prompt of a type (unless it is pinned) and clears the current one.
  void HideHint(HintType hintType);
  /// Hides `hint` when it is the current entry and not pinned.
  void HideHint(const Hint& hint);
  void BlockHint(HintType hint) { blockedHints.push_back(hint); }
  void UnblockHint(HintType hint);
  void UnblockAllHints() { blockedHints.clear(); }
  /// The first entry of that type, or an empty entry.
  Hint GetHint(HintType hint) const;
  bool Blocked(HintType hint) const;

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI_Hint
