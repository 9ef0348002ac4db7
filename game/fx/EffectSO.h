#pragma once
// Effect assets as combat spawns them: a pool key with its sound, a hook run when an attack
// starts the effect on a unit, the blood effect that some characters never show, and one
// hero's grab-attack effect class.
#include <memory>
#include <string>
#include <vector>

#include "engine/serialization/FieldVisitor.h"
#include "game/core/pools/IPoolable.h"
#include "game/fx/CustomAudioClip.h"

namespace Core::Character {
class CharacterSO;
}

namespace Core {

class ICombatUnit;

class EffectSO : public PoolableSO {
 public:
  CustomAudioClip customAudioClip;
  /// Seconds the effect stays on (the effect manager's turn-off).
  float duration = 1;

  /// Run when an attack starts this effect on `affected`; nothing in the base class.
  virtual void StartEffect(ICombatUnit* /*affected*/) {}

  Engine::GameObject* PoolableGameObject() override { return nullptr; }
  bool Allowed() const override { return true; }
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Blood, not shown on the characters listed.
class BloodEffect : public EffectSO {
 public:
  std::vector<std::shared_ptr<Character::CharacterSO>> ignoredEnemies;
  bool Ignores(const Character::CharacterSO* character) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// A distinct class for one hero's grab-attack effect; no behaviour of its own.
class VavaGrabAttackEffect : public EffectSO {};

}  // namespace Core
