#pragma once
// Unlock data of a selection entry, as the selection screens and unlock rules read it.
#include <string>

#include "engine/serialization/FieldVisitor.h"

struct UnlockableModule {
  bool unlockedByDefault = true;
  bool unlocked = false;
  std::string displayName;
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("unlockedByDefault", unlockedByDefault);
    v.Field("unlocked", unlocked);
    v.Field("displayName", displayName);
  }
};
