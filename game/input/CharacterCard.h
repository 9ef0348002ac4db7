#pragma once
// Who holds a slot, what it chose and in which phase it is. Every change of State goes
// through the phase setters, which also grey the slot's panel.
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/scene/Ref.h"
#include "game/input/SelectState.h"

namespace Engine {
class PlayerInput;
}

namespace Core {
class PlayerColorSO;
class PlayerSlot;
namespace Character {
class CharacterSelectSO;
}
}  // namespace Core

namespace UI {

class IGameplayCharacterSelect;
class SlotManager;

class CharacterCard {
 public:
  CharacterCard(IGameplayCharacterSelect* picker, std::vector<std::shared_ptr<Core::Character::CharacterSelectSO>> characters,
                SlotManager* owner);

  std::shared_ptr<Core::PlayerSlot> Slot;
  Engine::Ref<Engine::PlayerInput> Input;
  Engine::Ref<IGameplayCharacterSelect> GameplayCharacterSelect;
  std::shared_ptr<Core::Character::CharacterSelectSO> Selected;
  std::shared_ptr<Core::Character::CharacterSelectSO> LastSelected;
  SelectState State = SelectState::Inactive;
  bool IsReconnected = false;
  std::vector<std::shared_ptr<Core::Character::CharacterSelectSO>> CharactersSO;
  /// The slot's colour set; the hero's marker takes it when the hero is spawned.
  std::shared_ptr<Core::PlayerColorSO> PlayerColor;
  Engine::Ref<Engine::PlayerInput> PreviousInput;
  SlotManager* manager = nullptr;

  /// No game manager exists.
  bool InMenu() const;

  void StartInactive();
  void StartAwaiting();
  void StartSelecting();
  void StartReady();
  void StartSpawned();
  void StartWaitingForSpawn();
  void StartWaitingForConnect();
  void StartDead();

  void RestoreStage();
  bool StateIsOneOf(std::initializer_list<SelectState> targets) const;
  static bool IsOneOf(SelectState source, std::initializer_list<SelectState> targets);
};

}  // namespace UI
