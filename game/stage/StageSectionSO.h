#pragma once
// One section of a stage: its enemy groups and the extra characters whose animators stay
// streamed while it is current. Only what the streaming of a stage reads is here so far.
#include <memory>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterSO.h"

namespace Core::Stages {

struct EnemySpawn {
  std::shared_ptr<Character::CharacterSO> enemy;

  const std::shared_ptr<Character::CharacterSO>& Enemy() const { return enemy; }
  void SetEnemy(std::shared_ptr<Character::CharacterSO> e) { enemy = std::move(e); }
  void VisitFields(Engine::FieldVisitor& v) { v.Field("enemy", enemy); }
};

struct EnemySpawnGroup {
  std::vector<EnemySpawn> enemySpawn;

  void VisitFields(Engine::FieldVisitor& v) { v.Field("enemySpawn", enemySpawn); }
};

class StageSectionSO : public Engine::DataAsset {
 public:
  std::vector<EnemySpawnGroup> enemySpawnsGroup;

  const std::vector<EnemySpawnGroup>& EnemySpawnsGroup() const { return enemySpawnsGroup; }
  void SetEnemySpawnsGroup(std::vector<EnemySpawnGroup> groups) { enemySpawnsGroup = std::move(groups); }
  /// A further section whose characters' animators stay loaded while this one is current.
  const std::shared_ptr<StageSectionSO>& AdditionalSectionToLoad() const { return additionalSectionToLoad_; }
  void SetAdditionalSectionToLoad(std::shared_ptr<StageSectionSO> s) { additionalSectionToLoad_ = std::move(s); }
  /// Characters kept streamed with this section although no spawn entry names them.
  const std::vector<std::shared_ptr<Character::CharacterSO>>& AdditionalCharacters() const { return additionalCharacters_; }
  void SetAdditionalCharacters(std::vector<std::shared_ptr<Character::CharacterSO>> c) { additionalCharacters_ = std::move(c); }

  /// Every spawn entry's enemy in group and entry order, then the additional characters.
  std::vector<std::shared_ptr<Character::CharacterSO>> Characters() const;

  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  std::shared_ptr<StageSectionSO> additionalSectionToLoad_;
  std::vector<std::shared_ptr<Character::CharacterSO>> additionalCharacters_;
};

}  // namespace Core::Stages
