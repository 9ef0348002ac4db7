#pragma once
// Shared builders for character tests and benchmarks: a stand-in unit, a game service with a
// team table, a difficulty level and a recording statistics sink, installed for one test.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/testing/TestWorld.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/CharacterServices.h"
#include "game/character/Controller.h"
#include "game/character/Team.h"

namespace CharacterTesting {

using namespace Core::Character;

/// A unit component with just what the character core asks of a unit.
class FakeUnit : public Engine::Component, public IUnit {
 public:
  std::string UnitName() const override { return gameObject() ? gameObject()->name() : "unit"; }
  Engine::Vector3 UnitPosition() const override { return transform()->position(); }
  BaseCharacterStats* Stats() const override { return stats.get(); }
  BaseCharacterPlaystyleSO* Playstyle() const override { return playstyle; }
  bool IsBoss() const override { return boss; }
  IUnit* GrappledUnit() const override { return held; }
  bool InGround() const override { return inGround; }
  bool IsGrounded() const override { return grounded; }
  bool HasMovement() const override { return true; }
  void StopGrapple(bool) override { ++grappleStops; }
  void DeactivateCharacterObjects() override { ++deactivations; }
  StateTable* States() const override { return &table; }

  std::unique_ptr<BaseCharacterStats> stats;
  BaseCharacterPlaystyleSO* playstyle = nullptr;
  bool boss = false;
  IUnit* held = nullptr;
  bool inGround = false;
  bool grounded = true;
  int grappleStops = 0;
  int deactivations = 0;
  mutable StateTable table;
};

/// Hosts routines that outlive a victim, as the game manager does.
class RoutineHost : public Engine::Component {};

class FakeGame : public IGameService {
 public:
  int players = 1;
  bool levelCompleted = false;
  bool bonusLevel = false;
  Engine::Component* host = nullptr;
  std::map<int, std::shared_ptr<TeamCollection>> teams;

  int PlayerCount() const override { return players; }
  bool IsLevelCompleted() const override { return levelCompleted; }
  bool IsBonusLevel() const override { return bonusLevel; }
  Engine::Component* RoutineHost() const override { return host; }
  std::shared_ptr<TeamCollection> GetTeamCollection(int team) const override {
    auto it = teams.find(team);
    return it == teams.end() ? nullptr : it->second;
  }
  TeamCollection& Roster(int team) {
    auto& t = teams[team];
    if (!t) t = std::make_shared<TeamCollection>(team);
    return *t;
  }
};

class FakeDifficulty : public IDifficultyService {
 public:
  DifficultyLevelValues level;
  const DifficultyLevelValues& SelectedDifficultyLevel() const override { return level; }
};

class FakeModifiers : public IModifierService {
 public:
  ModifierValues values;
  const ModifierValues& Modifiers() const override { return values; }
};

class RecordingStatistics : public IStatisticsService {
 public:
  std::vector<float> attacks;
  int criticals = 0;
  int kills = 0;
  void AddAttack(const BaseCharacterPlaystyleSO*, const IAttack&, float dmg) override { attacks.push_back(dmg); }
  void AddCritical(const BaseCharacterPlaystyleSO*) override { ++criticals; }
  void AddKill(const BaseCharacterPlaystyleSO*, const BaseCharacterPlaystyleSO*) override { ++kills; }
};

/// A straight path from start to target with one corner in between.
class StraightPath : public IPathService {
 public:
  int queries = 0;
  bool none = false;
  std::vector<Engine::Vector3> GetPath(Engine::Vector3 from, Engine::Vector3 to, bool) override {
    ++queries;
    if (none) return {};
    return {from, (from + to) * 0.5f, to};
  }
};

/// A world with the services installed; uninstalls them on destruction.
struct CharacterWorld {
  Engine::Testing::TestWorld tw;
  Engine::Scene* scene;
  FakeGame game;
  CharacterWorld() {
    Core::Character::CharacterServices::Reset();
    scene = tw->CreateScene("Stage", 2);
    tw->SetActiveScene(scene);
    game.host = tw.Create("GameManager")->AddComponent<RoutineHost>();
    CharacterServices::game = &game;
  }
  ~CharacterWorld() { CharacterServices::Reset(); }

  /// An object with a unit and a controller, awake and past its first frame once stepped.
  std::pair<FakeUnit*, Controller*> MakeCharacter(const std::string& name, Engine::Vector3 at = {}) {
    auto* go = tw.Create(name);
    go->transform()->SetPosition(at);
    return {go->AddComponent<FakeUnit>(), go->AddComponent<Controller>()};
  }
};

}  // namespace CharacterTesting
