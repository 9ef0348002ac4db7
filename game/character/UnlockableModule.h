#pragma once
// Unlock data of a selection entry, as the selection screens and unlock rules read it.
#include <string>

struct UnlockableModule {
  bool unlockedByDefault = true;
  bool unlocked = false;
  std::string displayName;
};
