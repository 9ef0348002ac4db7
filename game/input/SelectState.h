#pragma once
// The phase of a player slot's card: who holds the slot and how far the player got.
namespace UI {

enum class SelectState {
  Inactive = 0,
  Awaiting = 1,
  Selecting = 2,
  Ready = 3,
  Spawn = 4,
  WaitingForSpawn = 5,
  WaitingForConnect = 6,
  Dead = 7,
};

const char* ToString(SelectState s);

}  // namespace UI
