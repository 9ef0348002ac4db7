#pragma once
// The character selection's hint bar, shown while the control hints are, and the empty roster
// marker component its scenes carry.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class GameObject;
class World;
}  // namespace Engine

namespace UI {

class UISlotHint;

class UICharacterSelectionHintsHandler : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UICharacterSelectionHintsHandler)
  void VisitFields(Engine::FieldVisitor& v) override;
  /// The slots' device icons; each refreshes when the bar is shown.
  std::vector<Engine::Ref<UISlotHint>> slots;

  static UICharacterSelectionHintsHandler* Instance(Engine::World& world);
  /// Shows or hides the bar's object when one exists.
  static void SetActive(Engine::World& world, bool val);
  /// Every slot hint shows its player's last device kind.
  void ChangeHints();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class CharacterDatabase : public Engine::Component {
 public:
  ENGINE_CLONEABLE(CharacterDatabase)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
