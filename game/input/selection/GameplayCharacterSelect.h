#pragma once
// The in-play picker of one slot: a player who joins during a stage steps through the slot's
// roster and the hero's variants on the slot's panel, passing over heroes other slots hold and
// variants still locked, and confirms into the wait for spawning.
#include <memory>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/input/InputServices.h"
#include "game/input/selection/SelectArrows.h"

namespace Engine {
class Image;
class World;
}  // namespace Engine

namespace Core::Character {
class CharacterSelectSO;
}

namespace UI {

class SlotManager;

class GameplayCharacterSelect : public Engine::Component, public IGameplayCharacterSelect {
 public:
  ENGINE_CLONEABLE(GameplayCharacterSelect)
  void VisitFields(Engine::FieldVisitor& v) override;

  // ---- scene values --------------------------------------------------------------------------
  /// The slot; its parent's when unset.
  Engine::Ref<SlotManager> slotManager;
  Engine::Ref<Engine::Image> portrait;
  /// Entry 0 the left arrow, entry 1 the right one.
  std::vector<SelectArrows> arrows;

  // ---- state ---------------------------------------------------------------------------------
  int index = 0;
  int variantIndex = 0;
  int CurrentIndex() const { return index; }

  /// Every picker of `world`, in wake-up order.
  static std::vector<GameplayCharacterSelect*> selectCharacters(Engine::World& world);

  // ---- ICharacterSelect ------------------------------------------------------------------------
  void Cancel() override;
  void InputDirection(Engine::Vector2 direction) override;
  void Submit() override;
  void HighlightDefault() override;

  // ---- the slot's calls --------------------------------------------------------------------
  void StartSelecting() override;
  void StartReady() override;
  void StartWaitingForSpawn() override;
  void StartSpawned() override;
  void Go(bool isReconnected) override;
  void Ready(bool isReconnected) override;
  void Free() override;
  void EnableArrows(bool enable) override;
  void SetIndexes(int character, int variant);
  void TrySetIndex(int newIndex) { index = newIndex; }
  /// The roster entry at `i` exists and no slot holds it.
  bool CanBeSelected(int i) const;

  /// For the slot of `player` whose card has a picker and is not Inactive.
  static void SetSpawned(Engine::World& world, int player);
  static void SetReady(Engine::World& world, int player);
  /// Each choosing picker keeps its free hero, or steps right to the next free one.
  static void CheckHighlight(Engine::World& world);

  SlotManager* Slot() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  const std::vector<std::shared_ptr<Core::Character::CharacterSelectSO>>* Roster() const;
  std::shared_ptr<Core::Character::CharacterSelectSO> Entry(int i) const;
  void SetUpButton();
  void CharacterSelection(float x);
  void VariantsSelection(float y);
  void PlayArrow(int arrow);
  void RemoveSelectingDuplicates();
  bool IsSelecting() const;
};

}  // namespace UI
