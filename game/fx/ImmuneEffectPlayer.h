#pragma once
// An enemy struck while immune: the effect list's immune sound, and a white flash of its first
// sprite (at most one flash per unit at a time; a hit meanwhile only sounds).
#include <cstdint>
#include <unordered_map>

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Component;
class SpriteRenderer;
}  // namespace Engine

namespace Core {

class ICombatUnit;

class ImmuneEffectPlayer {
 public:
  /// One flash: up to the peak and back, each half this long.
  static constexpr float LERP_DURATION = 0.3f;
  static constexpr float MAX_EFFECT_VALUE = 0.3f;

  /// `host` finds the world's sound manager and lists.
  explicit ImmuneEffectPlayer(Engine::Component* host) : host_(host) {}

  /// The immune sound, and the flash unless one runs on `victim`.
  void Activate(ICombatUnit* victim);
  /// The flash running on `victim`, if any.
  bool Flashing(const ICombatUnit* victim) const;

 private:
  void PlaySound() const;
  static Engine::Routine Flash(Engine::Ref<Engine::SpriteRenderer> renderer);
  Engine::Component* host_;
  /// By the unit's key; entries whose flash ended are dropped on the next call.
  std::unordered_map<uint64_t, Engine::RoutineHandle> flashes_;
};

}  // namespace Core
