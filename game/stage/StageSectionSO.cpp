/*
 * Hands the fields of a section, its enemy groups and their spawn entries to a visitor under
 * string keys, and collects the characters a section refers to. Each of the three types names its
 * own members, so a new data member stays unseen by visitors until its type's VisitFields lists
 * it.
 */
#include "game/stage/StageSectionSO.h"

#include "engine/core/ClassRegistry.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(StageSectionSO, "Core.Stages.StageSectionSO");

void EnemySpawn::VisitFields(Engine::FieldVisitor& v) {
  v.Field("minNumberOfPlayers", minNumberOfPlayers);
  v.Field("enemy", enemy);
  v.Field("spawnPoint", spawnPoint);
  v.Field("spawnVariant", spawnVariant);
  v.Field("ignoreBossHpBar", ignoreBossHpBar);
}

void EnemySpawnGroup::VisitFields(Engine::FieldVisitor& v) {
  v.Field("enemiesEnableEvent", enemiesEnableEvent);
  v.Field("stageEventType", stageEventType);
  v.Field("stageEventID", stageEventID);
  v.Field("xPos", xPos);
  v.Field("delay", delay);
  v.Field("enemySpawn", enemySpawn);
  v.Field("shouldShowGrimReaper", shouldShowGrimReaper);
  v.Field("grimReaperPrefab", grimReaperPrefab);
  v.Field("grimReaperSpawnPoint", grimReaperSpawnPoint);
}

// Nothing is filtered: an enemy used by several entries appears several times, and an entry
// without an enemy adds a null pointer. Two groups with 2 and 1 entries plus one additional
// character give 4 pointers. The additional section's characters are not included.
std::vector<std::shared_ptr<Character::CharacterSO>> StageSectionSO::Characters() const {
  std::vector<std::shared_ptr<Character::CharacterSO>> out;
  for (const EnemySpawnGroup& group : enemySpawnsGroup)
    for (const Stages::EnemySpawn& spawn : group.enemySpawn) out.push_back(spawn.enemy);
  out.insert(out.end(), additionalCharacters_.begin(), additionalCharacters_.end());
  return out;
}

void StageSectionSO::VisitFields(Engine::FieldVisitor& v) {
  v.Field("sectionEnableEvent", sectionEnableEvent);
  v.Field("leftBoundAndRot", leftBoundAndRot);
  v.Field("rightBoundAndRot", rightBoundAndRot);
  v.Field("flipCameraH", flipCameraH);
  v.Field("lockedBoundCheck", lockedBoundCheck);
  v.Field("lockCorpsMovement", lockCorpsMovement);
  v.Field("rangeXLockedForBodySpawn", rangeXLockedForBodySpawn);
  v.Field("sectionMode", sectionMode);
  v.Field("teleportToPosition", teleportToPosition);
  v.Field("walkToPosition", walkToPosition);
  v.Field("soundtrackC", soundtrackC);
  v.Field("characterIntro", characterIntro);
  v.Field("dialogueSequences", dialogueSequences);
  v.Field("timeInFullBlackTransition", timeInFullBlackTransition);
  v.Field("enemySpawnsGroup", enemySpawnsGroup);
  v.Field("registerSecretOnFinished", registerSecretOnFinished);
  // The visitor gets the key, not the member name, so these private members can be renamed as long
  // as their keys stay.
  v.Field("PoolDecommisionDelay", poolDecommisionDelay_);
  v.Field("AdditionalSectionToLoad", additionalSectionToLoad_);
  v.Field("AdditionalCharacters", additionalCharacters_);
}

}  // namespace Core::Stages
