#pragma once
// Playstyle assets: a character's stats template, stun sources, attack heights, ground
// offsets and sound family. Player, enemy and boss playstyles are told apart by class.
#include <memory>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterBlinking.h"
#include "game/character/CharacterEnums.h"
#include "game/character/CharacterTypeSO.h"
#include "game/character/ChargeAccessor.h"
#include "engine/assets/DataAsset.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/PlayerCharacterStats.h"


namespace Core {
struct CharacterAudioConfiguration {
  float volumeMultiplier = 1;
  Core::CharacterAudioType audioType = Core::CharacterAudioType::Default;
  float VolumeMultiplier() const { return volumeMultiplier; }
  Core::CharacterAudioType CharacterAudioType() const { return audioType; }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("volumeMultiplier", volumeMultiplier);
    v.Field("audioType", audioType);
  }
};
}  // namespace Core

namespace Core::Character {

class CharacterSO;

struct AttackHeight {
  AttackPos attackPos = AttackPos::Head;
  float height = 0;
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("attackPos", attackPos);
    v.Field("height", height);
  }
};

class BaseCharacterPlaystyleSO : public Engine::DataAsset {
 public:
  std::shared_ptr<Ombrak::CharacterTypeSO> CharacterType;
  Core::Character::CharacterName CharacterName = CharacterName::None;
  Core::Character::SetCharacter SetCharacter = SetCharacter::NormalEnemy;
  std::vector<std::shared_ptr<StunSource>> stunSources;
  CharacterBlinking blinking;
  std::vector<AttackHeight> attackHeights;
  bool invertedXAxis = false;
  Engine::Vector3 inGroundOffset{0.3f, -0.65f, 0};
  bool uniqueGroundOffsetRightSide = false;
  Engine::Vector3 inGroundOffsetRight{-0.3f, -0.65f, 0};
  Core::CharacterAudioConfiguration audioConfiguration;
  Engine::Multicast<> OnValidateEvent;

  const std::vector<std::shared_ptr<StunSource>>& StunSources() const { return stunSources; }
  const CharacterBlinking& Blinking() const { return blinking; }
  Engine::Vector3 InGroundOffset() const { return inGroundOffset; }
  const Core::CharacterAudioConfiguration& AudioConfiguration() const { return audioConfiguration; }
  bool InvertedXAxis() const { return invertedXAxis; }
  bool UniqueGroundOffsetRightSide() const { return uniqueGroundOffsetRightSide; }
  Engine::Vector3 InGroundOffsetRight() const { return inGroundOffsetRight; }

  /// The stats template of the concrete playstyle.
  virtual BaseCharacterStats& Stats() = 0;
  virtual const BaseCharacterStats& Stats() const = 0;
  /// A player's playstyle (the animator bridge asks every frame).
  virtual bool IsPlayerPlaystyle() const { return false; }
  /// Height of the first entry for `pos`; 0 when there is none.
  float GetAttackHeight(AttackPos pos) const;
  /// Adds a zero-height entry for every body position still missing, then raises OnValidateEvent.
  void OnValidate();
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnLoaded() override;
};

class PlayerCharacterPlaystyleSO : public BaseCharacterPlaystyleSO {
 public:
  PlayerCharacterStats myStats;
  BaseCharacterStats& Stats() override { return myStats; }
  const BaseCharacterStats& Stats() const override { return myStats; }
  bool IsPlayerPlaystyle() const override { return true; }
  void VisitFields(Engine::FieldVisitor& v) override {
    BaseCharacterPlaystyleSO::VisitFields(v);
    v.Field("myStats", myStats);
  }
};

class EnemyCharacterPlaystyleSO : public BaseCharacterPlaystyleSO {
 public:
  EnemyCharacterStats myStats;
  BaseCharacterStats& Stats() override { return myStats; }
  const BaseCharacterStats& Stats() const override { return myStats; }
  void VisitFields(Engine::FieldVisitor& v) override {
    BaseCharacterPlaystyleSO::VisitFields(v);
    v.Field("myStats", myStats);
  }
};

enum class SpawnVariants {
  Default = 0,
  Instant = 1,
  Cape = 2,
  JumpIn = 3,
  FromGround = 4,
  LayingOnTheGround = 5,
  GhoulCoffin = 6,
  SpawnBossFromDeathForm = 7,
};
ENGINE_ENUM_NAMES(SpawnVariants, {"Default", 0}, {"Instant", 1}, {"Cape", 2}, {"JumpIn", 3}, {"FromGround", 4},
                  {"LayingOnTheGround", 5}, {"GhoulCoffin", 6}, {"SpawnBossFromDeathForm", 7})

/// Spawns enemies for the boss playstyle's minion call (the character spawner implements it).
class IMinionSpawner {
 public:
  virtual ~IMinionSpawner() = default;
  /// The camera rig's x position.
  virtual float CameraX() const = 0;
  virtual void SpawnEnemy(const std::shared_ptr<CharacterSO>& character, Engine::Vector3 position,
                          SpawnVariants variant) = 0;
};

class BossCharacterPlaystyleSO : public EnemyCharacterPlaystyleSO {
 public:
  struct MinionSpawn {
    std::shared_ptr<CharacterSO> minion;
    SpawnVariants spawnVariant = SpawnVariants::Default;
    std::vector<Engine::Vector3> spawnPositions;
    /// One minion per position, offset from the camera's x (read once) and 5 back in depth.
    void Spawn(IMinionSpawner& spawner) const;
    /// Through the installed character spawner; nothing without one.
    void Spawn() const;
    void VisitFields(Engine::FieldVisitor& v);
  };
  MinionSpawn minionSpawn;
  void VisitFields(Engine::FieldVisitor& v) override {
    EnemyCharacterPlaystyleSO::VisitFields(v);
    v.Field("minionSpawn", minionSpawn);
  }
};

}  // namespace Core::Character
