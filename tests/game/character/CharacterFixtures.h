#pragma once
// Shared builders for character tests and benchmarks: a stand-in unit, a game service with a
// team table, a difficulty level and a recording statistics sink, each a component that provides
// its service in the test's own world.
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

/// A stand-in manager: a component that provides `I` in its world while it is enabled, so a
/// test can put it in place and take it away again.
template <class I>
class Provides : public Engine::Component, public I {
 public:
  void OnEnable() override { world()->services().Provide<I>(this); }
  void OnDisable() override { world()->services().Withdraw<I>(this); }
};

class FakeGame : public Provides<IGameService> {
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

class FakeDifficulty : public Provides<IDifficultyService> {
 public:
  ::DifficultyLevel level;
  const ::DifficultyLevel& SelectedDifficultyLevel() const override { return level; }
};

class FakeModifiers : public Provides<IModifierService> {
 public:
  ModifierValues values;
  const ModifierValues& Modifiers() const override { return values; }
};

class RecordingStatistics : public Provides<IStatisticsService> {
 public:
  std::vector<float> attacks;
  int criticals = 0;
  int kills = 0;
  void AddAttack(const BaseCharacterPlaystyleSO*, const IAttack&, float dmg) override { attacks.push_back(dmg); }
  void AddCritical(const BaseCharacterPlaystyleSO*) override { ++criticals; }
  void AddKill(const BaseCharacterPlaystyleSO*, const BaseCharacterPlaystyleSO*) override { ++kills; }
  void Clear() {
    attacks.clear();
    criticals = kills = 0;
  }
};

/// A straight path from start to target with one corner in between.
class StraightPath : public Provides<IPathService> {
 public:
  int queries = 0;
  bool none = false;
  std::vector<Engine::Vector3> GetPath(Engine::Vector3 from, Engine::Vector3 to, bool) override {
    ++queries;
    if (none) return {};
    return {from, (from + to) * 0.5f, to};
  }
};

/// The camera manager's mirror switch.
class FakeCameraModes : public Provides<ICameraModes> {
 public:
  bool mirror = false;
  bool MirrorCameraEnabled() const override { return mirror; }
};

/// The pause menu, open or not.
class FakePauseMenu : public Provides<Core::IPauseMenu> {
 public:
  bool open = false;
  int returns = 0;
  bool IsActive() const override { return open; }
  void ReturnToMainMenu() override { ++returns; }
};

/// The character spawner's player-count change.
class PlayerCounter : public Provides<IPlayerCountSource> {
 public:
  Engine::Multicast<int> changed;
  Engine::Multicast<int>& OnPlayerCountChanged() override { return changed; }
};

/// A world on a stage scene with a game manager; the class-wide modes start and end cleared.
struct CharacterWorld {
  Engine::Testing::TestWorld tw;
  Engine::Scene* scene = OpenStage();
  FakeGame& game = Provide<FakeGame>("GameManager");
  CharacterWorld() {
    Core::Character::CharacterServices::Reset();
    game.host = game.gameObject()->AddComponent<RoutineHost>();
  }
  ~CharacterWorld() { CharacterServices::Reset(); }

  /// A stand-in manager `T` on its own object of this world, providing its service at once.
  template <class T>
  T& Provide(const std::string& name = "Services") {
    return *tw.Create(name)->AddComponent<T>();
  }
  /// The same, waiting (its object inactive) until Install puts it in place.
  template <class T>
  T& Prepare(const std::string& name = "Services") {
    Engine::GameObject* go = tw.Create(name);
    go->SetActive(false);
    return *go->AddComponent<T>();
  }
  void Install(Engine::Component& manager) { manager.gameObject()->SetActive(true); }
  void Uninstall(Engine::Component& manager) { manager.gameObject()->SetActive(false); }

  /// An object with a unit and a controller, awake and past its first frame once stepped.
  Engine::Scene* OpenStage() {
    Engine::Scene* s = tw->CreateScene("Stage", 2);
    tw->SetActiveScene(s);
    return s;
  }

  std::pair<FakeUnit*, Controller*> MakeCharacter(const std::string& name, Engine::Vector3 at = {}) {
    auto* go = tw.Create(name);
    go->transform()->SetPosition(at);
    return {go->AddComponent<FakeUnit>(), go->AddComponent<Controller>()};
  }
};

}  // namespace CharacterTesting
