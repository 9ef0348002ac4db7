/*
 * Keeps the roster of units for each team number, with named tag lists, and answers one unit's
 * questions about its allies, enemies and tags. Rosters hold engine references, and the lists
 * handed out skip references that no longer resolve. A unit's team finds rosters through the game
 * service on each call, except for allies: the first ally request ties the team to its roster,
 * whose change event then sets a shared flag that makes the next request rebuild the list.
 * Changing team cuts that tie, and the next ally request makes a new one.
 */
#include "game/character/Team.h"

#include <algorithm>

#include "game/character/CharacterServices.h"

namespace Core::Character {

namespace {
// Callers rule out null first: a null unit would match any entry whose unit is gone.
bool Holds(const std::vector<Engine::Ref<IUnit>>& list, const IUnit* u) {
  return std::any_of(list.begin(), list.end(), [&](const Engine::Ref<IUnit>& r) { return r.Get() == u; });
}
UnitList Snapshot(const std::vector<Engine::Ref<IUnit>>& list) {
  UnitList out;
  out.reserve(list.size());
  for (auto& r : list)
    if (IUnit* u = r.Get()) out.push_back(u);
  return out;
}
}  // namespace

// ---- TeamCollection ------------------------------------------------------------------------

void TeamCollection::Add(IUnit* unit) {
  // A repeated add raises no event, so ally lists built from this roster stay valid.
  if (!unit || Holds(All, unit)) return;
  All.emplace_back(unit);
  OnTeamChange.Invoke();
}

void TeamCollection::Remove(IUnit* unit) {
  // With a null unit this matches the references that no longer resolve, so such a call sweeps
  // them out.
  auto gone = [&](const Engine::Ref<IUnit>& r) { return r.Get() == unit; };
  std::erase_if(All, gone);
  for (auto& [tag, list] : Tagged) std::erase_if(list, gone);
  OnTeamChange.Invoke();
}

bool TeamCollection::Contains(const IUnit* unit) const { return unit && Holds(All, unit); }

void TeamCollection::SetTag(IUnit* unit, const std::string& tag) {
  // Indexing creates the tag's list even for a null unit; TryGetTagged then answers true with an
  // empty list. No change event follows, since ally lists do not depend on tags.
  auto& list = Tagged[tag];
  if (unit && !Holds(list, unit)) list.emplace_back(unit);
}

bool TeamCollection::TryGetTagged(const std::string& tag, UnitList& outList) const {
  auto it = Tagged.find(tag);
  if (it == Tagged.end()) return false;
  outList = Snapshot(it->second);
  return true;
}

bool TeamCollection::IsTagged(const IUnit* unit, const std::string& tag) const {
  auto it = Tagged.find(tag);
  return it != Tagged.end() && unit && Holds(it->second, unit);
}

void TeamCollection::ResetTag(const IUnit* unit, const std::string& tag) {
  auto it = Tagged.find(tag);
  if (it == Tagged.end()) return;
  std::erase_if(it->second, [&](const Engine::Ref<IUnit>& r) { return r.Get() == unit; });
}

UnitList TeamCollection::Members() const { return Snapshot(All); }

// ---- Team ----------------------------------------------------------------------------------

Team::Team(int v, IUnit* u, ChangeListener onChange) : value(v), unit(u) {
  if (onChange) OnChangeTeam.Add(std::move(onChange));
}

Team::~Team() {
  // The roster may be gone already, or never have been joined; either way there is no hook to take
  // off.
  if (auto roster = myTeam.lock(); roster && dirtyHook_) roster->OnTeamChange.Remove(dirtyHook_);
}

namespace {
/// The roster of `team` in the team table of `near`'s world (the current world's when none).
template <class Near>
bool TeamOf(const Near* near, int team, std::shared_ptr<TeamCollection>& outCollection) {
  auto* game = Engine::ServiceRegistry::Find<IGameService>(near);
  outCollection = game ? game->GetTeamCollection(team) : nullptr;
  return outCollection != nullptr;
}
}  // namespace

bool Team::TryGetTeam(int team, std::shared_ptr<TeamCollection>& outCollection) {
  return TeamOf(static_cast<const IUnit*>(nullptr), team, outCollection);
}

const Engine::Component* Team::UnitComponent() const {
  // The unit's component is found once per unit: while the handle lives it is the same object.
  if (unit.Id() != unitComponentOf_ || !Engine::Object::Resolve(unit.Id())) {
    const IUnit* u = unit.Get();
    unitComponent_ = u ? dynamic_cast<const Engine::Component*>(u) : nullptr;
    unitComponentOf_ = u ? unit.Id() : Engine::ObjectId{};
  }
  return unitComponent_;
}

const UnitList& Team::GetTeamAllies() {
  if (!registered) {
    std::shared_ptr<TeamCollection> roster;
    // Without a roster nothing is registered, so the next call looks again.
    if (!TeamOf(unit.Get(), value, roster)) {
      allies_.clear();
      return allies_;
    }
    myTeam = roster;
    // A new flag starts as true, so the call that registers also builds the first list.
    alliesDirty_ = std::make_shared<bool>(true);
    // The hook keeps only the flag, so a roster outliving this team never reaches into it.
    dirtyHook_ = Engine::Callback<>::Lambda(this, [flag = alliesDirty_] { *flag = true; }, "Team.AlliesDirty");
    roster->OnTeamChange.Add(dirtyHook_);
    registered = true;
  }
  if (*alliesDirty_) {
    allies_ = RefreshAllies();
    *alliesDirty_ = false;
  }
  return allies_;
}

UnitList Team::RefreshAllies() const {
  UnitList out;
  auto roster = myTeam.lock();
  if (!roster) return out;
  IUnit* self = unit.Get();
  for (auto& r : roster->All)
    if (IUnit* u = r.Get(); u && u != self) out.push_back(u);
  return out;
}

IUnit* Team::GetAlly(std::string_view name) {
  for (IUnit* u : GetTeamAllies())
    if (u && u->UnitName().starts_with(name)) return u;
  return nullptr;
}

UnitList Team::GetEnemies() const {
  std::shared_ptr<TeamCollection> roster;
  // EnemyTeamOf gives 2 for team 1, and 1 for both team 2 and team 0 (0 % 2 + 1).
  if (!TeamOf(UnitComponent(), EnemyTeamOf(value), roster)) return {};
  return roster->Members();
}

bool Team::TryGetEnemiesTagged(const std::string& tag, UnitList& outList) const {
  std::shared_ptr<TeamCollection> roster;
  if (!TeamOf(UnitComponent(), EnemyTeamOf(value), roster)) return false;
  return roster->TryGetTagged(tag, outList);
}

void Team::ChangeTeam(int newValue) {
  const int previous = value;
  value = newValue;
  // The ally cache follows the new roster, not the one it was first built from.
  if (auto roster = myTeam.lock(); roster && dirtyHook_) roster->OnTeamChange.Remove(dirtyHook_);
  myTeam.reset();
  registered = false;
  // Raised last, so listeners see the new number in value and the old one as the argument. Neither
  // roster's member list is changed here.
  OnChangeTeam.Invoke(unit.Get(), previous);
}

bool Team::IsOneOf(const std::vector<const Team*>& teams) const {
  return std::any_of(teams.begin(), teams.end(), [&](const Team* t) { return t && t->value == value; });
}

bool Team::IsOneOf(const std::vector<int>& teams) const {
  return std::find(teams.begin(), teams.end(), value) != teams.end();
}

void Team::SetTag(const std::string& tag) {
  std::shared_ptr<TeamCollection> roster;
  // Tags live in the roster of the current number, so after ChangeTeam from 1 to 2 the lookups
  // read team 2's lists, not the tag set under team 1.
  if (TeamOf(unit.Get(), value, roster)) roster->SetTag(unit.Get(), tag);
}

bool Team::IsTagged(const std::string& tag) const {
  std::shared_ptr<TeamCollection> roster;
  return TeamOf(unit.Get(), value, roster) && roster->IsTagged(unit.Get(), tag);
}

void Team::ResetTag(const std::string& tag) {
  std::shared_ptr<TeamCollection> roster;
  if (TeamOf(unit.Get(), value, roster)) roster->ResetTag(unit.Get(), tag);
}

}  // namespace Core::Character
