#pragma once
// The death services of the test stage, which has no game manager: the character spawner's
// books of its players and of its enemies, which come from their pools and go back to them;
// the section's corpse settings and its later groups; blinking-out and corpses from the world's
// effects. It has no player slots, no stage hooks and no lose screen: a death there ends at the
// unit. It also serves the spawner's team lists as the game service, so supers and deaths find
// their teams.
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/character/CharacterServices.h"
#include "game/combat/IDeathFlow.h"
#include "game/stage/CharacterSpawner.h"

namespace Core::Stages {

class StageSectionSO;

class TestStageDeaths : public Engine::Component, public IDeathFlow, public Character::IGameService {
 public:
  ENGINE_CLONEABLE(TestStageDeaths)
  TestStageDeaths() : spawner_(std::make_shared<CharacterSpawner>(nullptr)) {}

  /// The section whose corpse settings (locked corpses, body-free range) the stage plays with.
  /// Its first group is the stage's own enemies; each later group that waits for the enemies
  /// to be killed comes out, after its delay, once nobody of the groups before it is alive.
  std::shared_ptr<StageSectionSO> section;

  /// Spawns and books the stage's enemies (from their pools) as a stage's spawner does.
  CharacterSpawner& Spawner() { return *spawner_; }
  /// A player spawned by the stage itself.
  void AddPlayer(Character::Unit* unit);

  void AddDyingEnemy(Character::Unit* unit) override;
  void RemoveDyingEnemy(Character::Unit* unit) override;
  void RemoveEnemy(Character::Unit* unit) override;
  void RemovePlayer(Character::Unit* unit) override;
  void PlayersChanged() override {}
  void PlayDieSound(Character::Unit& unit) override;
  std::vector<Character::Unit*> Players() const override;
  std::vector<Character::Unit*> Enemies() const override { return spawner_->Enemies(); }
  void OnEnemyDie(DyingHandler& handler) override;
  int PlayersLeft() const override { return static_cast<int>(Players().size()); }
  bool LockCorpsMovement() const override;
  Engine::Vector2 RangeXLockedForBodySpawn() const override;
  bool StartBlinking(Character::CharacterVisual& visual, std::function<void()> then, float startFrequency,
                     float endFrequency, float delay) override;
  void SetupBody(Engine::Vector3 position, const std::vector<Engine::SpriteRenderer*>& sprites) override;
  std::vector<SlotCard> Cards() const override { return {}; }
  void DisconnectFromSlot(int) override {}
  void BlockPause() override {}
  void SetBlackScreen(float, float, float) override {}
  void SetSavingBlocked(bool) override {}
  void DisconnectAllPlayers(bool) override {}
  void GoToLose(float) override;

  int PlayerCount() const override { return PlayersLeft(); }
  Engine::Component* RoutineHost() const override { return const_cast<TestStageDeaths*>(this); }
  std::shared_ptr<Character::TeamCollection> GetTeamCollection(int team) const override;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Shared by the copies a template makes: each copy gets its own in Awake.
  std::shared_ptr<CharacterSpawner> spawner_;
  /// The section's group last brought out (0: the stage's own enemies).
  int group_ = 0;
};

}  // namespace Core::Stages
