#include "game/stage/StageSectionSO.h"

#include "engine/core/ClassRegistry.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(StageSectionSO, "Core.Stages.StageSectionSO");

std::vector<std::shared_ptr<Character::CharacterSO>> StageSectionSO::Characters() const {
  std::vector<std::shared_ptr<Character::CharacterSO>> out;
  for (const EnemySpawnGroup& group : enemySpawnsGroup)
    for (const EnemySpawn& spawn : group.enemySpawn) out.push_back(spawn.enemy);
  out.insert(out.end(), additionalCharacters_.begin(), additionalCharacters_.end());
  return out;
}

void StageSectionSO::VisitFields(Engine::FieldVisitor& v) {
  v.Field("enemySpawnsGroup", enemySpawnsGroup);
  v.Field("AdditionalSectionToLoad", additionalSectionToLoad_);
  v.Field("AdditionalCharacters", additionalCharacters_);
}

}  // namespace Core::Stages
