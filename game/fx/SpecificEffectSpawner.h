#pragma once
// Effects at a unit: one asset at the unit's position mirrored by its facing, and the landing
// dust of a unit hitting the ground, spaced per unit and with a shared sound cooldown. The
// per-unit memory is kept per world and forgets units that are gone.
#include <array>
#include <cstdint>
#include <unordered_map>

#include "engine/scene/Ref.h"

namespace Engine {
class GameObject;
class World;
}  // namespace Engine

namespace Core::Character {
class Unit;
}

namespace Core {

class EffectSO;

class SpecificEffectSpawner {
 public:
  static constexpr float SOUND_COOLDOWN_TIME = 0.4f;
  static constexpr int SOUND_COOLDOWN_STACKS = 2;

  struct LastBounce {
    Engine::Ref<Character::Unit> unit;
    float x = 0;
  };
  struct State {
    /// By the unit's object id: the x of its last landing dust.
    std::unordered_map<uint64_t, LastBounce> positionOfTheUnitsLastBounceEff;
    /// End times on the game clock.
    std::array<float, SOUND_COOLDOWN_STACKS> cooldownStacks{0, 0};
  };
  static State& StateOf(Engine::World& world);

  /// `effect` at the unit, looking where it looks; the spawned object or none.
  static Engine::GameObject* SpawnEffect(Character::Unit* unit, EffectSO* effect);
  /// The landing dust `offsetX` beside a grounded unit; true when a sound cooldown slot was free.
  static bool SpawnBounceEffect(Character::Unit* unit, float offsetX);
};

}  // namespace Core
