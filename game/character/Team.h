#pragma once
// Team membership of one unit, and the roster of one team number. Team 1 is the players,
// team 2 the enemies, team 0 a few hostile stage objects; the enemies of team v are team
// (v mod 2) + 1.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/scene/Ref.h"
#include "game/character/IUnit.h"

namespace Engine {
class Component;
}

namespace Core::Character {

/// A list of units handed out by the teams. It is a copy: iterating it is safe while units
/// join or leave, and it never dangles (a unit destroyed meanwhile reads as none).
using UnitList = std::vector<IUnit*>;

class TeamCollection {
 public:
  explicit TeamCollection(int team) : Team(team) {}

  int Team;
  /// Members in joining order (the live roster; read it through the accessors below).
  std::vector<Engine::Ref<IUnit>> All;
  std::unordered_map<std::string, std::vector<Engine::Ref<IUnit>>> Tagged;
  Engine::Multicast<> OnTeamChange;

  void Add(IUnit* unit);
  /// Takes the unit out of the roster and every tag list; raises the change event always.
  void Remove(IUnit* unit);
  bool Contains(const IUnit* unit) const;
  void SetTag(IUnit* unit, const std::string& tag);
  bool TryGetTagged(const std::string& tag, UnitList& outList) const;
  bool IsTagged(const IUnit* unit, const std::string& tag) const;
  void ResetTag(const IUnit* unit, const std::string& tag);
  /// A snapshot of the live members.
  UnitList Members() const;
  size_t Count() const { return All.size(); }
};

class Team : public IUnitSubordinate {
 public:
  using ChangeListener = Engine::Callback<IUnit*, int>;
  Team(int value, IUnit* unit, ChangeListener onChange = {});
  ~Team() override;
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

  int value;
  Engine::Ref<IUnit> unit;
  /// Raised by ChangeTeam with the unit and its previous team.
  Engine::Multicast<IUnit*, int> OnChangeTeam;

  IUnit* UnitSuperior() const override { return unit.Get(); }
  operator int() const { return value; }

  /// The roster of `team` when a game manager exists and has one.
  static bool TryGetTeam(int team, std::shared_ptr<TeamCollection>& outCollection);
  /// The other members of its team; recomputed when the roster changed since the last call.
  /// Empty while the roster does not exist yet.
  const UnitList& GetTeamAllies();
  UnitList RefreshAllies() const;
  /// The first ally whose object name starts with `name`, or none.
  IUnit* GetAlly(std::string_view name);
  /// Members of the enemy roster (a snapshot); empty when that roster does not exist.
  UnitList GetEnemies() const;
  bool TryGetEnemiesTagged(const std::string& tag, UnitList& outList) const;
  bool IsEnemy() const { return value != 1; }
  void ChangeTeam(int newValue);
  bool Equals(const Team& other) const { return value == other.value; }
  bool Equals(int other) const { return value == other; }
  bool Allied(const Team& other) const { return value == other.value; }
  bool Allied(int other) const { return value == other; }
  bool IsOneOf(const std::vector<const Team*>& teams) const;
  bool IsOneOf(const std::vector<int>& teams) const;
  void SetTag(const std::string& tag);
  bool IsTagged(const std::string& tag) const;
  void ResetTag(const std::string& tag);
  static int EnemyTeamOf(int team) { return team % 2 + 1; }

 private:
  /// The unit as a component (to find its world's services), or none.
  const Engine::Component* UnitComponent() const;

  std::weak_ptr<TeamCollection> myTeam;
  mutable Engine::ObjectId unitComponentOf_;
  mutable const Engine::Component* unitComponent_ = nullptr;
  bool registered = false;
  std::shared_ptr<bool> alliesDirty_;
  UnitList allies_;
  Engine::Callback<> dirtyHook_;
};

}  // namespace Core::Character
