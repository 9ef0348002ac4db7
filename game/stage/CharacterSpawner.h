#pragma once
// Brings characters into a stage and keeps its lists of them: spawned players in spawn order,
// live, dying and hidden enemies, and the table of teams. Owned by the game manager, whose
// object runs its routines.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/Team.h"
#include "game/stage/StageSectionSO.h"

namespace Engine {
class Component;
class PlayerInput;
}  // namespace Engine

namespace Core {

class DyingHandler;
class IGameManager;

namespace Character {
class CharacterBehaviour;
class CharacterSO;
class EnemyCharacterStats;
class Unit;
}  // namespace Character

class CharacterSpawner {
 public:
  static constexpr int EnemyLayer = 10;
  static constexpr int PlayerLayer = 9;
  /// Longest wait for a group's readiness test, and how often it is tried, in seconds.
  static constexpr float ReadinessTimeout = 16;
  static constexpr float ReadinessInterval = 3;

  explicit CharacterSpawner(IGameManager* gameManager);
  ~CharacterSpawner();
  CharacterSpawner(const CharacterSpawner&) = delete;
  CharacterSpawner& operator=(const CharacterSpawner&) = delete;

  using TeamTable = std::map<int, std::shared_ptr<Character::TeamCollection>>;

  /// Raised with the number of spawned players after it grows.
  Engine::Multicast<int> OnPlayerCountChanged;
  Engine::Multicast<Character::Unit*> OnEnemySpawned;
  Engine::Multicast<Character::Unit*> OnPlayerSpawned;

  std::vector<Character::Unit*> Players() const;
  using UnitRefs = std::vector<Engine::Ref<Character::Unit>>;
  /// The list itself, shared: a holder sees every later join and leave, and keeps the list
  /// (not the spawner) alive.
  std::shared_ptr<const UnitRefs> PlayersList() const { return players_; }
  std::vector<Character::Unit*> Enemies() const;
  std::vector<Character::Unit*> DyingEnemies() const;
  /// Live registered enemies plus the entries of groups still waiting out their delay.
  int NumberOfEnemiesAlive() const;
  TeamTable& Teams() { return teams_; }
  void SetTeams(TeamTable t) { teams_ = std::move(t); }
  Engine::Multicast<>& OnPlayersChange() { return *onPlayersChange_; }
  void SetOnPlayersChange(std::shared_ptr<Engine::Multicast<>> e) { onPlayersChange_ = std::move(e); }
  Engine::Multicast<Character::EnemyCharacterStats*>& OnBossSpawn() { return *onBossSpawn_; }
  void SetOnBossSpawn(std::shared_ptr<Engine::Multicast<Character::EnemyCharacterStats*>> e) { onBossSpawn_ = std::move(e); }
  Engine::Multicast<bool>& OnBossStartActions() { return *onBossStartActions_; }
  void SetOnBossStartActions(std::shared_ptr<Engine::Multicast<bool>> e) { onBossStartActions_ = std::move(e); }

  /// The offset of the next player from the spawn point, by the number already spawned.
  Engine::Vector3 CalclatePlayerOffset() const;

  /// A new player from the character's template object, joined to the player-input object
  /// `input` (none: one is made unless `tutorial`); its behaviour, or none.
  Character::CharacterBehaviour* SpawnPlayer(const std::shared_ptr<Character::CharacterSO>& characterSO,
                                             Engine::Vector3 pos, Engine::PlayerInput* input,
                                             Character::SpawnVariants spawnVariant, bool tutorial);
  void RespawnPlayer(Character::Unit* unit, Engine::Vector3 pos);
  /// Books a player placed by someone else (the test stage's own hero) where it stands: on the
  /// player list, which the groups' player counts read, and in its team.
  void AddPlayer(Character::Unit* unit);
  /// The group's enemies from their pools after `delay` and the readiness test (a routine the
  /// game manager runs).
  Engine::Routine SpawnEnemies(Stages::EnemySpawnGroup group, float delay, std::function<void()> onFinish,
                               std::function<bool()> canExecute);
  Character::Unit* SpawnEnemy(const std::shared_ptr<Character::CharacterSO>& characterSO, Engine::Vector3 position,
                              Character::SpawnVariants spawnVariant);
  /// Registers an existing (pooled) unit as an enemy; nothing without a unit.
  void SpawnEnemy(Character::Unit* character, const std::shared_ptr<Character::CharacterSO>& characterSO);

  void AddToTeams(Character::Unit* unit);
  void OnChangeTeam(Character::IUnit* unit, int oldTeam);
  void ClearTeams() { teams_.clear(); }
  void InvokeOnPlayerCountChanged();

  /// The dying handlers move enemies between the lists.
  void AddDyingEnemy(Character::Unit* unit);
  void RemoveEnemy(Character::Unit* unit);
  /// A player's unit leaves the stage for good (decommissioned).
  void RemovePlayer(Character::Unit* unit);
  void RemoveDyingEnemy(Character::Unit* unit);
  /// Hidden enemies, spawned ahead of their section.
  std::vector<Character::Unit*> HiddenEnemies() const;
  /// A group spawned ahead of its section waits for its reveal (its enemies may all be dead).
  bool HiddenGroupWaiting() const { return hiddenGroupWaiting_; }

  void SetBlockedAllCharacters(const void* obj, bool enable);
  void SetBlockedPlayers(const void* obj, bool enable);
  void SetBlockedEnemies(const void* obj, bool enable);
  void RemovePlayersAllBlocks();

  /// One line per team: its number, then two spaces and the object name of each member.
  std::string ToString() const;

 private:
  static std::vector<Character::Unit*> Live(const UnitRefs& list);
  static void Drop(UnitRefs& list, const Character::Unit* unit);
  Engine::Vector3 PlayerTarget(Engine::Vector3 pos) const;
  void Face(Character::Unit* unit) const;
  std::shared_ptr<Character::Team> MakeTeam(int value, Character::Unit* unit);
  DyingHandler* EnemyHandler(Character::Unit& unit);

  IGameManager* gameManager_;
  std::shared_ptr<UnitRefs> players_ = std::make_shared<UnitRefs>();
  UnitRefs dyingEnemies_;
  UnitRefs enemies_;
  UnitRefs hidenEmies_;
  /// A group has been spawned hidden and not revealed yet, even when all of it has died since.
  bool hiddenGroupWaiting_ = false;
  int enemyToDelayedSpawn_ = 0;
  TeamTable teams_;
  std::shared_ptr<Engine::Multicast<>> onPlayersChange_ = std::make_shared<Engine::Multicast<>>();
  std::shared_ptr<Engine::Multicast<Character::EnemyCharacterStats*>> onBossSpawn_ =
      std::make_shared<Engine::Multicast<Character::EnemyCharacterStats*>>();
  std::shared_ptr<Engine::Multicast<bool>> onBossStartActions_ = std::make_shared<Engine::Multicast<bool>>();
  /// Outlives the spawner in the routines it starts: a routine of a gone spawner stops.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Core
