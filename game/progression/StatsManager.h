#pragma once
// Play statistics per difficulty and character: attacks used and their damage, critical hits,
// kills per kind of victim, distance, jumps, deaths and time played. Kept in memory, copied
// into the save store every second during a stage and written before every stage change.
// Nothing in the game shows them; Log() dumps them for developers.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/routines/Routine.h"
#include "game/character/CharacterEnums.h"
#include "game/character/CharacterServices.h"
#include "game/core/Singleton.h"
#include "game/progression/Difficulty.h"

namespace Engine::Nrbf {
class Value;
}
namespace Porting {
class SaveManager;
}

class StatsManager : public Core::Singleton<StatsManager>, public Core::Character::IStatisticsService {
 public:
  ENGINE_CLONEABLE(StatsManager)
  static constexpr const char* PREFIX = "INFOSTATS_";
  static constexpr const char* DIFFICULTY = "DIFICULTY_";
  static constexpr const char* CHARACTERS = "CHARACTER_";

  class StatsPerCharacter {
   public:
    static constexpr const char* DATA = "DATA";
    struct Data {
      explicit Data(bool = false) {}
      /// Per attack configuration: how often it scored and the damage it dealt.
      std::map<std::string, std::pair<int, float>> attackCount;
      int criticalCount = 0;
      /// Per victim playstyle: the kills.
      std::map<std::string, int> killCount;
      float distance = 0;
      int jumps = 0;
      int deaths = 0;
      float time = 0;
      bool operator==(const Data&) const = default;
    };
    Data data;

    void AddAttack(const std::string& attack, float dmg);
    void AddCritical() { ++data.criticalCount; }
    void AddKill(const std::string& killed) { ++data.killCount[killed]; }
    void AddDistance(float dist) { data.distance += dist; }
    void AddJump() { ++data.jumps; }
    void AddDeath() { ++data.deaths; }
    void AddTime(float t) { data.time += t; }
    void Save(Porting::SaveManager& store, const std::string& prefix, bool save) const;
    void Load(const Porting::SaveManager& store, const std::string& prefix);
    int CountAllKills() const;
    std::string ToString() const;
  };

  using CharacterName = Core::Character::CharacterName;
  using Playstyle = Core::Character::BaseCharacterPlaystyleSO;

  std::map<Difficulty, std::map<CharacterName, StatsPerCharacter>> statsPerDifficulty;
  std::vector<Difficulty> DifficultyEnums = {Difficulty::VeryEasy, Difficulty::Easy, Difficulty::Medium, Difficulty::Hard,
                                             Difficulty::VeryHard};
  /// Seconds of game time between the copies into the store during a stage.
  float autoSavePeriod = 1;

  /// The record of `character` under the selected difficulty (Medium without a difficulty
  /// manager), made when missing.
  StatsPerCharacter& Stats(CharacterName character);
  StatsPerCharacter& Stats(const Playstyle* character);

  // ---- reports; a report without a playstyle is dropped -----------------------------------
  void AddAttack(const Playstyle* character, const Core::Character::IAttack& attack, float dmg) override;
  void AddCritical(const Playstyle* character) override;
  void AddKill(const Playstyle* character, const Playstyle* killed) override;
  void AddDistance(const Playstyle* character, float distance) override;
  void AddJump(const Playstyle* character) override;
  void AddDeath(const Playstyle* character) override;
  void AddTime(const Playstyle* character, float time) override;

  /// Copies every record into the store; `save` also asks the store to write.
  void Save(bool save);
  void ForceSave() { Save(true); }
  void Load();
  void Log() const;
  /// The key prefix of one difficulty ("INFOSTATS_DIFICULTY_Hard").
  static std::string Key(Difficulty d);

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  /// Counters and statistics changed during a stage are written before the game ends.
  void OnApplicationQuit() override;

 private:
  Engine::Routine AutoSave();
  bool hooked_ = false;
};
