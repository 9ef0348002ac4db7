#pragma once
// The data asset of one game modifier: its unlock flag (a locked modifier's toggle is locked on
// the modifier page).
#include "engine/assets/DataAsset.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/progression/UnlockableModule.h"

namespace Core {

class MutatorSO : public Engine::DataAsset, public ::IUnlockable {
 public:
  ::UnlockableModule unlockableModule;
  ::UnlockableModule& Unlockable() override { return unlockableModule; }
  const ::UnlockableModule& Unlockable() const override { return unlockableModule; }
  void VisitFields(Engine::FieldVisitor& v) override {
    DataAsset::VisitFields(v);
    v.Field("unlockableModule", unlockableModule);
  }
};

}  // namespace Core
