#pragma once
// The game-modifier page: setters of the modifier switches bound to its toggles and rows, the
// lock of a modifier not yet unlocked, and pointer events for its labels and rows.
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UiEvent.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class GameObject;
class Selectable;
}  // namespace Engine

namespace Core {
class MutatorSO;

class DisableLockedMutator : public Engine::Component {
 public:
  ENGINE_CLONEABLE(DisableLockedMutator)
  void VisitFields(Engine::FieldVisitor& v) override;
  std::shared_ptr<MutatorSO> mutator;
  Engine::Ref<Engine::GameObject> toggleBackground;
  Engine::Ref<Engine::GameObject> lockImage;
  Engine::Ref<Engine::Selectable> selectable;
  void DisableButton();

 protected:
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }
};
}  // namespace Core

namespace UI {

class UIMutatorsHandler : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UIMutatorsHandler)
  void VisitFields(Engine::FieldVisitor& v) override;
  static constexpr int DEFAULT_LIVES = 3;
  Core::SceneEvent onEnable;

  void NoItems(bool value) { Set("NoItems", value); }
  void ExplodingCorpses(bool value) { Set("ExplodingCorposes", value); }
  void NoSpecialAttacks(bool value) { Set("NoSpecialAttacks", value); }
  void NoContinues(bool value) { Set("NoContinues", value); }
  void FasterEnemies(bool value) { Set("FasterEnemies", value); }
  void NoChargedAttacks(bool value) { Set("NoChargedAttacks", value); }
  void TrappedDamage(bool value) { Set("TrappedDamage", value); }
  void StrongerEnemies(bool value) { Set("StrongerEnemies", value); }
  void CustomLives(bool value) { Set("CustomLives", value); }
  void NumberOfLives(int value);
  void ResetMutators();

 protected:
  void OnEnable() override { onEnable.Invoke(); }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Set(const char* flag, bool value);
};

/// A marker on the lives row of the modifier page.
class NumberOfLivesMutatorHandler : public Engine::Component {
 public:
  ENGINE_CLONEABLE(NumberOfLivesMutatorHandler)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI

/// Pointer enter and primary-button click raise their events; other buttons do nothing.
class LabelMouseEvents : public Engine::Component, public Engine::IPointerEnterHandler, public Engine::IPointerClickHandler {
 public:
  ENGINE_CLONEABLE(LabelMouseEvents)
  void VisitFields(Engine::FieldVisitor& v) override;
  /// Raised with the pointer's event data.
  Engine::UiEvent<Engine::PointerEventData&> onPointerEnter, onPointerClick;
  void OnPointerEnter(Engine::PointerEventData& eventData) override;
  void OnPointerClick(Engine::PointerEventData& eventData) override;

 protected:
  virtual bool Allowed() const { return true; }
  bool WantsFrameCallbacks() const override { return false; }
};

/// The same, only while its row's selectable is interactable.
class MutatorMouseEvents : public LabelMouseEvents {
 public:
  ENGINE_CLONEABLE(MutatorMouseEvents)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::Selectable> Selectable;

 protected:
  bool Allowed() const override;
};
