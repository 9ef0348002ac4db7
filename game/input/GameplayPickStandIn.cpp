/*
 * Drives a slot's card through the picker's phases without any choosing on screen. StartSelecting
 * fills in a character, Submit moves on to waiting for the spawn, Cancel steps back, and Go has
 * the slot manager spawn the hero.
 */
#include "game/input/GameplayPickStandIn.h"

#include "game/input/SlotManager.h"
#include "game/stage/PlayerSlot.h"

namespace UI {

void GameplayPickStandIn::StartSelecting() {
  CharacterCard& card = slot_.Card();
  // A choice already made is kept. With no last choice and no characters the selection stays null,
  // and Submit then does nothing.
  if (!card.Selected) slot_.SetSelected(card.LastSelected ? card.LastSelected
                                        : slot_.charactersSO.empty() ? nullptr : slot_.charactersSO.front());
  card.StartSelecting();
}

void GameplayPickStandIn::Submit() {
  if (slot_.Card().State == SelectState::Selecting && slot_.Card().Selected) StartWaitingForSpawn();
}

void GameplayPickStandIn::Cancel() {
  if (slot_.Card().State == SelectState::WaitingForSpawn) slot_.Card().StartSelecting();
}

void GameplayPickStandIn::StartReady() { slot_.Card().StartReady(); }

void GameplayPickStandIn::StartWaitingForSpawn() { slot_.Card().StartWaitingForSpawn(); }

void GameplayPickStandIn::Go(bool isReconnected) {
  slot_.Go();
  slot_.SpawnOrResp(isReconnected);
}

void GameplayPickStandIn::SetSpawned() {
  if (slot_.Card().State != SelectState::Inactive) slot_.Card().StartSpawned();
}

void GameplayPickStandIn::FreeSlot() {
  CharacterCard& card = slot_.Card();
  // A slot waiting for its lost device must keep that phase, or the player could not reclaim it.
  if (card.StateIsOneOf({SelectState::Inactive, SelectState::WaitingForConnect})) return;
  if (card.Slot && card.Slot->Lives() <= 0) card.StartDead();
  else card.StartInactive();
}

}  // namespace UI
