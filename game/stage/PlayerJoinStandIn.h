#pragma once
// The players' spawn at stage play when no character selection ran: every player who joined
// through the input layer's slots gets the next hero of `heroes` in its slot's own record; when
// nobody joined it spawns the keyboard's hero (if a keyboard is there) in slot 0, and a world
// without those slots joins one player per connected gamepad (at least one, the keyboard's). A player who dies loses a life of the slot (unless the slot keeps its own) and,
// while lives are left, respawns after `respawnDelay`.
#include <memory>
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/stage/StageServices.h"

namespace Engine {
class PlayerInput;
}

namespace Core {
class StageChangeRegistry;
}

namespace Core::Stages {

class PlayerJoinStandIn : public Engine::Component, public ISlotManager {
 public:
  ENGINE_CLONEABLE(PlayerJoinStandIn)
  /// Its order in the stage-play list: after the input layer's slots respawn their players.
  static constexpr int SpawnOrder = 110;

  /// The hero of each joining player, in slot order (scene value).
  std::vector<std::shared_ptr<Character::CharacterSO>> heroes;
  /// The players' action maps, under the assets folder (scene value).
  std::string inputActions = "input/PlayerControls.json";
  /// Seconds between a player's death and the respawn (scene value).
  float respawnDelay = 1;

  /// The player-input objects made for the players, in slot order.
  const std::vector<Engine::Ref<Engine::PlayerInput>>& Inputs() const { return inputs_; }
  bool Waiting() const { return wait_; }

  void SetWait(bool wait) override { wait_ = wait; }
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SpawnPlayers();
  void OnPlayerDie(Character::Unit* player);
  Engine::Routine Respawn(Engine::Ref<Character::Unit> player);
  Engine::Routine RegisterWhenReady();
  void Register(StageChangeRegistry* registry);
  /// `outJoined`: the input is of a player who joined through the input layer; none when the
  /// slot has no player.
  Engine::PlayerInput* MakeInput(int slot, bool& outJoined);

  std::vector<Engine::Ref<Engine::PlayerInput>> inputs_;
  Engine::Ref<StageChangeRegistry> registry_;
  bool wait_ = false;
  bool spawned_ = false;
};

}  // namespace Core::Stages
