#include "game/fx/EffectSO.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "game/character/CharacterSO.h"

namespace Core {

ENGINE_REGISTER_CLASS(EffectSO, "Core.EffectSO");
ENGINE_REGISTER_CLASS(BloodEffect, "Core.BloodEffect");
ENGINE_REGISTER_CLASS(VavaGrabAttackEffect, "VavaGrabAttackEffect");

void EffectSO::VisitFields(Engine::FieldVisitor& v) {
  PoolableSO::VisitFields(v);
  v.Field("customAudioClip", customAudioClip);
  v.Field("duration", duration);
}

bool BloodEffect::Ignores(const Character::CharacterSO* character) const {
  return character && std::any_of(ignoredEnemies.begin(), ignoredEnemies.end(),
                                  [&](const auto& c) { return c.get() == character; });
}

void BloodEffect::VisitFields(Engine::FieldVisitor& v) {
  EffectSO::VisitFields(v);
  v.Field("ignoredEnemies", ignoredEnemies);
}

}  // namespace Core
