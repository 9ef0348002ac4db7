#pragma once
// One section of a stage: its bounds, how players enter it, its music and dialogues, and its
// enemy groups in play order; a group lists its enemy spawn entries.
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterSO.h"
#include "game/fx/CustomAudioClip.h"
#include "game/progression/Achievement.h"
#include "game/stage/StageEnums.h"
#include "game/story/StoryAssets.h"

namespace Core::Stages {

/// The key of a stage event: its kind and its id.
using StageEventKey = std::pair<::StageEventType, int>;

struct EnemySpawn {
  int minNumberOfPlayers = 1;
  std::shared_ptr<Character::CharacterSO> enemy;
  Engine::Vector3 spawnPoint;
  Character::SpawnVariants spawnVariant = Character::SpawnVariants::Default;
  bool ignoreBossHpBar = false;

  int MinNumberOfPlayers() const { return minNumberOfPlayers; }
  const std::shared_ptr<Character::CharacterSO>& Enemy() const { return enemy; }
  void SetEnemy(std::shared_ptr<Character::CharacterSO> e) { enemy = std::move(e); }
  Engine::Vector3 SpawnPoint() const { return spawnPoint; }
  void SetSpawnPoint(Engine::Vector3 p) { spawnPoint = p; }
  Character::SpawnVariants SpawnVariant() const { return spawnVariant; }
  bool IgnoreBossHpBar() const { return ignoreBossHpBar; }
  void VisitFields(Engine::FieldVisitor& v);
};

struct EnemySpawnGroup {
  GroupEnableEvent enemiesEnableEvent = GroupEnableEvent::EnemiesKilled;
  ::StageEventType stageEventType = ::StageEventType::None;
  int stageEventID = 0;
  /// For ReachedXPos and SpawnBeforeSection: the camera x past which the group starts.
  float xPos = 0;
  /// Seconds before the group spawns.
  float delay = 0;
  std::vector<Stages::EnemySpawn> enemySpawn;
  bool shouldShowGrimReaper = false;
  /// Run-time: the figure made for the group (not data).
  Engine::Ref<Engine::GameObject> grimReaperInstance;
  Engine::Ref<Engine::GameObject> grimReaperPrefab;
  Engine::Vector3 grimReaperSpawnPoint;

  GroupEnableEvent EnemiesEnableEvent() const { return enemiesEnableEvent; }
  /// The key of the game manager's stage-event table.
  StageEventKey StageEventType() const { return {stageEventType, stageEventID}; }
  float XPos() const { return xPos; }
  float Delay() const { return delay; }
  const std::vector<Stages::EnemySpawn>& EnemySpawn() const { return enemySpawn; }
  void SetEnemySpawn(std::vector<Stages::EnemySpawn> e) { enemySpawn = std::move(e); }
  bool ShouldShowGrimReaper() const { return shouldShowGrimReaper; }
  Engine::GameObject* GrimReaperInstance() const { return grimReaperInstance.Get(); }
  void SetGrimReaperInstance(Engine::GameObject* go) { grimReaperInstance = go; }
  Engine::GameObject* GrimReaperPrefab() const { return grimReaperPrefab.Get(); }
  void SetGrimReaperPrefab(Engine::GameObject* go) { grimReaperPrefab = go; }
  Engine::Vector3 GrimReaperSpawnPoint() const { return grimReaperSpawnPoint; }
  void SetGrimReaperSpawnPoint(Engine::Vector3 p) { grimReaperSpawnPoint = p; }
  void VisitFields(Engine::FieldVisitor& v);
};

class StageSectionSO : public Engine::DataAsset {
 public:
  Stages::SectionEnableEvent sectionEnableEvent = Stages::SectionEnableEvent::ReachedBoundAndEnemiesKilled;
  /// x: left bound x; y: its slant in degrees; z is not read.
  Engine::Vector3 leftBoundAndRot;
  /// x: right bound x; y: its slant in degrees.
  Engine::Vector2 rightBoundAndRot;
  bool flipCameraH = false;
  bool lockedBoundCheck = false;
  bool lockCorpsMovement = false;
  Engine::Vector2 rangeXLockedForBodySpawn;
  Stages::SectionMode sectionMode = Stages::SectionMode::Nothing;
  Engine::Vector3 teleportToPosition;
  Engine::Vector3 walkToPosition;
  CustomAudioClip soundtrackC;
  IntroType characterIntro = IntroType::None;
  std::vector<std::shared_ptr<DialogueSequenceSO>> dialogueSequences;
  float timeInFullBlackTransition = 0;
  std::vector<EnemySpawnGroup> enemySpawnsGroup;
  AchievementChecksSecrets::SecretIDs registerSecretOnFinished = AchievementChecksSecrets::SecretIDs::None;

  Stages::SectionEnableEvent SectionEnableEvent() const { return sectionEnableEvent; }
  Engine::Vector2 LeftBoundAndRot() const { return {leftBoundAndRot.x, leftBoundAndRot.y}; }
  Engine::Vector2 RightBoundAndRot() const { return rightBoundAndRot; }
  bool FlipCameraH() const { return flipCameraH; }
  bool LockedBoundCheck() const { return lockedBoundCheck; }
  bool LockCorpsMovement() const { return lockCorpsMovement; }
  Engine::Vector2 RangeXLockedForBodySpawn() const { return rangeXLockedForBodySpawn; }
  Stages::SectionMode SectionMode() const { return sectionMode; }
  Engine::Vector3 TeleportToPosition() const { return teleportToPosition; }
  Engine::Vector3 WalkToPosition() const { return walkToPosition; }
  const CustomAudioClip& SoundtrackC() const { return soundtrackC; }
  IntroType CharacterIntro() const { return characterIntro; }
  const std::vector<std::shared_ptr<DialogueSequenceSO>>& DialogueSequences() const { return dialogueSequences; }
  float TimeInFullBlackTransition() const { return timeInFullBlackTransition; }
  std::vector<EnemySpawnGroup>& EnemySpawnsGroup() { return enemySpawnsGroup; }
  const std::vector<EnemySpawnGroup>& EnemySpawnsGroup() const { return enemySpawnsGroup; }
  void SetEnemySpawnsGroup(std::vector<EnemySpawnGroup> groups) { enemySpawnsGroup = std::move(groups); }
  AchievementChecksSecrets::SecretIDs RegisterSecretOnFinished() const { return registerSecretOnFinished; }

  /// Seconds before the automatic pool decommissioning run when the stage enters the section
  /// after this one.
  float PoolDecommisionDelay() const { return poolDecommisionDelay_; }
  void SetPoolDecommisionDelay(float d) { poolDecommisionDelay_ = d; }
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
  float poolDecommisionDelay_ = 0;
  std::shared_ptr<StageSectionSO> additionalSectionToLoad_;
  std::vector<std::shared_ptr<Character::CharacterSO>> additionalCharacters_;
};

}  // namespace Core::Stages
