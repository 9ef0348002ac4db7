// Tells the pools which keys hold characters and how to kill a pooled unit at once, so a stage
// wipe destroys character pools and disabling every pool leaves no unit half alive.
#include "engine/scene/GameObject.h"
#include "game/character/CharacterSO.h"
#include "game/character/Unit.h"
#include "game/core/pools/PoolManager.h"

namespace Core::Character {
namespace {

const bool kHooksInstalled = [] {
  PoolManager::IsCharacterKey() = [](IPoolable* key) { return dynamic_cast<CharacterSO*>(key) != nullptr; };
  PoolManager::QuickKillUnit() = [](Engine::GameObject* instance) {
    if (auto* unit = instance->GetComponent<Unit>()) unit->QuickKill();
  };
  return true;
}();

}  // namespace
}  // namespace Core::Character
