#pragma once
// Every rule that earns an achievement, and the persistent counters behind them. Other parts
// of the game report events (kills, supers, charged hits, won stages, points, secrets, the
// bonus games, hits on players); the checks keep the counters in the achievement store and
// unlock the achievements the rules point at.
#include <memory>
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "game/combat/CombatServices.h"
#include "game/core/Singleton.h"
#include "game/progression/Achievement.h"
#include "game/stage/StageServices.h"

namespace Core {
class LoadingHint;
namespace Character {
class CharacterSelectSO;
}
namespace Stages {
class StageSO;
}
}  // namespace Core

class AchievementManager;

class AchievementChecks : public Core::Singleton<AchievementChecks>,
                          public AchievementChecksSecrets,
                          public Core::IAchievementChecks,
                          public Core::IAchievementCounters {
 public:
  ENGINE_CLONEABLE(AchievementChecks)

  static constexpr const char* KILL_COUNT = "Kill_Count";
  static constexpr const char* KILL_COUNT_BURIED = "Kill_Count_Buried";
  static constexpr const char* SUPER_COUNT = "Super_Attack_Count";
  static constexpr const char* CHARGED_COUNT = "Charged_Attack_Count";
  static constexpr const char* SECRETS_UNLOCKED = "Secrets_Unlocked";
  /// Every real secret: the set the secret achievement asks for.
  static constexpr SecretIDs SecretAchievementCount = SecretIDs::Sewers;

  struct KillAchievementUnlock {
    bool buried = false;
    int killsRequired = 0;
    std::shared_ptr<Achievement> target;
    bool unlocked = false;  // run-time: the entry is done
    void VisitFields(Engine::FieldVisitor& v);
  };
  /// A threshold of supers or of charged attacks.
  struct CountAchievements {
    int superCount = 0;
    std::shared_ptr<Achievement> target;
    bool unlocked = false;
    void VisitFields(Engine::FieldVisitor& v);
  };
  struct CharacterFinishedAchievement {
    std::shared_ptr<Core::Character::CharacterSelectSO> character;
    std::shared_ptr<Achievement> achievement;
    void VisitFields(Engine::FieldVisitor& v);
  };
  struct ScoreLevelAchievement {
    std::shared_ptr<Core::Stages::StageSO> stage;
    int score = 0;
    std::shared_ptr<Achievement> achievement;
    void VisitFields(Engine::FieldVisitor& v);
  };

  int killCount = 0, killCountBuried = 0, superCount = 0, chargedCount = 0;
  /// The secrets found so far, as a set of `SecretIDs` flags.
  int secretsUnlocked = 0;
  std::vector<KillAchievementUnlock> killAchievements;
  std::shared_ptr<Achievement> finishAny, finishHard, stageNightmare, stageNoHit, unlockAllAchievements;
  std::vector<CharacterFinishedAchievement> charactersFinish;
  std::vector<ScoreLevelAchievement> scoreLevel;
  std::shared_ptr<Achievement> scoreFinishAchievement;
  std::shared_ptr<Achievement> whackAMoleAchievement;
  int whackAMoleCount = 18;
  std::shared_ptr<Achievement> bowlingAchievement;
  float bowlingPower = 1;
  int scoreFinish = 0;
  std::vector<CountAchievements> specialAchievements, chargedAchievements;
  std::shared_ptr<Achievement> secretAchievement;
  std::shared_ptr<Core::LoadingHint> killHint;
  int unlockedCount = 0, allCount = 0;
  bool debug = false;
  /// Seconds of game time after start before the stored counters are read.
  float loadDelay = 3;

  bool WasHit() const { return wasHit_; }
  void SetWasHit(bool value) override { wasHit_ = value; }

  // ---- reported by the rest of the game --------------------------------------------------
  void RecordKill(bool isBuried) override;
  void IncrementSuper() override;
  void IncrementCharged() override;
  void OnWon(const Core::Stages::StageSO& stageSO) override;
  void OnPointsEarned(int points);
  void WhackAMoleDeaths(int i);
  void BowlingPower(float power);
  void RegisterSecret(SecretIDs secret) override;

  // ---- own --------------------------------------------------------------------------------
  /// The counters from the store. The first load adds what was reported before it, so early
  /// reports never replace larger stored totals.
  void Load();
  void CountAchievementsFull();
  void OnUnlocked();
  bool IsRegularLevel() const;
  /// Erases the whole save store and reloads the counters (all 0).
  void DeleteSave();
  bool Loaded() const { return loaded_; }

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  /// Counters and statistics changed during a stage are written before the game ends.
  void OnApplicationQuit() override;

 private:
  Engine::Routine StartUp();
  AchievementManager* Manager() const;
  void TryKillEntries(int kills, bool buried);
  void StoreCounter(const char* name, int value);
  void SetKillHint();
  void ResetWasHit() { wasHit_ = false; }

  bool wasHit_ = false;
  bool loaded_ = false;
  bool subscribed_ = false;
  bool hooked_ = false;
};
