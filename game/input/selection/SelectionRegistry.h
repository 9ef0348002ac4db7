#pragma once
// The choosing screens' shared lists and flags, kept per world: the in-play pickers in wake-up
// order, the menu panels ordered by player index and the menu's hero buttons.
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {
class World;
}

namespace UI {

class GameplayCharacterSelect;
class UICharacterSelectButton;
class UIPlayerSelection;

class SelectionRegistry final : public Engine::WorldSystem {
 public:
  /// The registry of `world`, added on first use.
  static SelectionRegistry& Of(Engine::World& world);

  std::vector<Engine::Ref<GameplayCharacterSelect>> selectCharacters;
  std::vector<Engine::Ref<UIPlayerSelection>> SelectPlayers;
  std::vector<Engine::Ref<UICharacterSelectButton>> SelectButtons;
  /// The menu panels' input gate: while false they ignore every choosing input.
  bool SetUpFinished = false;
};

}  // namespace UI
