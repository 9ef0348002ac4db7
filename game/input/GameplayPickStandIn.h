#pragma once
// Stands in for the in-play character picker until it is built: the slot's last choice, else
// its first character, is confirmed by a submit; the card follows the picker's phases.
#include "game/input/InputServices.h"

namespace UI {

class SlotManager;

class GameplayPickStandIn final : public IGameplayCharacterSelect {
 public:
  explicit GameplayPickStandIn(SlotManager& slot) : slot_(slot) {}

  void Cancel() override;
  void InputDirection(Engine::Vector2) override {}
  void Submit() override;
  void HighlightDefault() override {}
  void StartSelecting() override;
  void StartReady() override;
  void StartWaitingForSpawn() override;
  void Go(bool isReconnected) override;
  void SetSpawned() override;
  void FreeSlot() override;

 private:
  SlotManager& slot_;
};

}  // namespace UI
