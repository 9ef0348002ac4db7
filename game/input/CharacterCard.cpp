/*
 * Holds the phase of one player slot and keeps the slot's panel in step with it. Each phase setter
 * writes State first and then tells the slot manager how to grey the panel, with some also
 * resetting activation or switching the picker's arrows. A card without a manager changes State
 * alone. RestoreStage goes through the same setters when a stage restarts.
 */
#include "game/input/CharacterCard.h"

#include <algorithm>

#include "game/input/InputServices.h"
#include "game/input/SlotManager.h"

namespace UI {

const char* ToString(SelectState s) {
  switch (s) {
    case SelectState::Inactive: return "Inactive";
    case SelectState::Awaiting: return "Awaiting";
    case SelectState::Selecting: return "Selecting";
    case SelectState::Ready: return "Ready";
    case SelectState::Spawn: return "Spawn";
    case SelectState::WaitingForSpawn: return "WaitingForSpawn";
    case SelectState::WaitingForConnect: return "WaitingForConnect";
    case SelectState::Dead: return "Dead";
  }
  return "?";
}

CharacterCard::CharacterCard(IGameplayCharacterSelect* picker,
                             std::vector<std::shared_ptr<Core::Character::CharacterSelectSO>> characters,
                             SlotManager* owner)
    : GameplayCharacterSelect(picker), CharactersSO(std::move(characters)), manager(owner) {}

// A card without a slot manager also counts as being in the menu.
bool CharacterCard::InMenu() const { return !manager || !manager->manager(); }

void CharacterCard::StartInactive() {
  State = SelectState::Inactive;
  // Activation is reset here only during play, whereas StartAwaiting does it in the menu as well.
  if (manager && !InMenu()) manager->ResetActivation();
  if (manager) manager->GrayedOut(false, false, false);
}

void CharacterCard::StartAwaiting() {
  State = SelectState::Awaiting;
  if (!manager) return;
  manager->ResetActivation();
  manager->GrayedOut(false, false, false);
}

namespace {
void ShowArrows(SlotManager* manager, bool show) {
  // Accepts a missing manager or picker, so the setters can call it without their own checks.
  if (IGameplayCharacterSelect* picker = manager ? manager->GameplayCharacterSelect() : nullptr) picker->EnableArrows(show);
}
}  // namespace

void CharacterCard::StartSelecting() {
  State = SelectState::Selecting;
  if (!manager) return;
  manager->Selecting();
  manager->GrayedOut(false, false, false);
  ShowArrows(manager, true);
}

void CharacterCard::StartReady() {
  State = SelectState::Ready;
  if (manager) manager->GrayedOut(true, false, false);
}

void CharacterCard::StartSpawned() {
  State = SelectState::Spawn;
  if (!manager) return;
  manager->PlayerSpawned();
  manager->GrayedOut(false, false, false);
}

void CharacterCard::StartWaitingForSpawn() {
  State = SelectState::WaitingForSpawn;
  // The three flags tell the grey phases apart: waiting for a spawn sets the second, death the
  // third, while Ready and WaitingForConnect set the first alone.
  if (manager) manager->GrayedOut(true, true, false);
  ShowArrows(manager, false);
}

void CharacterCard::StartWaitingForConnect() {
  State = SelectState::WaitingForConnect;
  if (manager) manager->GrayedOut(true, false, false);
}

void CharacterCard::StartDead() {
  State = SelectState::Dead;
  if (manager) manager->GrayedOut(true, false, true);
  ShowArrows(manager, false);
}

bool CharacterCard::IsOneOf(SelectState source, std::initializer_list<SelectState> targets) {
  return std::find(targets.begin(), targets.end(), source) != targets.end();
}

bool CharacterCard::StateIsOneOf(std::initializer_list<SelectState> targets) const { return IsOneOf(State, targets); }

}  // namespace UI

#include "engine/input/PlayerInput.h"
#include "game/input/PlayerSelect.h"
#include "game/stage/PlayerSlot.h"

namespace UI {

void CharacterCard::RestoreStage() {
  // The slot's record is restored before its stage lives are read below.
  if (Slot) Slot->RestoreStage();
  // Only a dead card with stage lives goes on: with 2 it returns to Spawn, with 0 it stays Dead.
  if (State != SelectState::Dead || !Slot || Slot->StageLives() <= 0) return;
  // A player who died in the stage plays the restart: its old object holds the slot again.
  if (!Input.Get())
    if (Engine::PlayerInput* previous = PreviousInput.Get())
      if (auto* select = previous->GetComponent<PlayerSelect>(); select && !select->Slot())
        select->ConnectToSlot(manager, false, false);
  // Reached even when no earlier input could be reseated; the card then counts as spawned without
  // one.
  StartSpawned();
}

}  // namespace UI
