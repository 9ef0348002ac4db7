/*
 * Collects play statistics in memory and mirrors them in the save store. Each report goes through
 * Stats, which picks the record by the difficulty selected at that moment and by the character.
 * Start loads the stored records, then starts a routine that copies them back at intervals; stage
 * changes and quitting also ask the store to write. In the store a difficulty has a list of its
 * characters and one record per character, and ToValue and FromValue translate between such a
 * record and Data.
 */
#include "game/progression/StatsManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"
#include "game/stage/StageServices.h"

ENGINE_REGISTER_CLASS(StatsManager, "StatsManager");

namespace {
using Engine::Nrbf::ElementKind;
using Engine::Nrbf::ElementType;
using Engine::Nrbf::Value;
constexpr const char* kDataClass = "StatsManager+StatsPerCharacter+Data";
constexpr const char* kPairClass = "System.ValueTuple`2[[System.Int32],[System.Single]]";
constexpr const char* kNameClass = "Core.Character.CharacterName";

// The result becomes part of a store key, so Save and Load both build it here. A value without a
// listed name is written as its number, which keeps its key distinct.
std::string NameOf(Core::Character::CharacterName c) {
  for (const auto& e : EngineEnumNames(static_cast<Core::Character::CharacterName*>(nullptr)))
    if (e.value == static_cast<int>(c)) return e.name;
  return std::to_string(static_cast<int>(c));
}

// The member names set here are the ones FromValue looks up; a name changed on one side only makes
// that member load as empty or 0.
Value ToValue(const StatsManager::StatsPerCharacter::Data& d) {
  Value attacks = Value::Dictionary(ElementKind::Object);
  for (const auto& [name, entry] : d.attackCount) {
    Value pair = Value::Record(kPairClass);
    pair.Set("Item1", Value(static_cast<int32_t>(entry.first)));
    pair.Set("Item2", Value(entry.second));
    attacks.Set(name, std::move(pair));
  }
  Value kills = Value::Dictionary(ElementKind::Object);
  for (const auto& [name, count] : d.killCount) kills.Set(name, Value(static_cast<int32_t>(count)));
  Value r = Value::Record(kDataClass);
  r.Set("attackCount", std::move(attacks));
  r.Set("criticalCount", Value(static_cast<int32_t>(d.criticalCount)));
  r.Set("killCount", std::move(kills));
  r.Set("distance", Value(d.distance));
  r.Set("jumps", Value(static_cast<int32_t>(d.jumps)));
  r.Set("deaths", Value(static_cast<int32_t>(d.deaths)));
  r.Set("time", Value(d.time));
  return r;
}

// A missing member or one of another kind counts as 0; a float stored where an int is expected is
// not converted.
int IntOf(const Value* v) { return v && v->kind() == Engine::Nrbf::Kind::Int32 ? v->AsInt32() : 0; }
float FloatOf(const Value* v) { return v && v->kind() == Engine::Nrbf::Kind::Float ? v->AsFloat() : 0.f; }

// What a damaged record holds is dropped member by member: the rest still loads.
StatsManager::StatsPerCharacter::Data FromValue(const Value& r) {
  StatsManager::StatsPerCharacter::Data d;
  if (r.kind() != Engine::Nrbf::Kind::Record) return d;
  if (const Value* attacks = r.Find("attackCount"); attacks && attacks->kind() == Engine::Nrbf::Kind::Dictionary)
    for (size_t i = 0; i < attacks->Count(); ++i) {
      const Value& pair = attacks->ValueAt(i);
      // An entry that is not a pair is left out altogether, while a pair with one bad item keeps
      // the other and gets 0 for the bad one.
      if (pair.kind() != Engine::Nrbf::Kind::Record) continue;
      d.attackCount[attacks->KeyAt(i)] = {IntOf(pair.Find("Item1")), FloatOf(pair.Find("Item2"))};
    }
  d.criticalCount = IntOf(r.Find("criticalCount"));
  if (const Value* kills = r.Find("killCount"); kills && kills->kind() == Engine::Nrbf::Kind::Dictionary)
    for (size_t i = 0; i < kills->Count(); ++i) d.killCount[kills->KeyAt(i)] = IntOf(&kills->ValueAt(i));
  d.distance = FloatOf(r.Find("distance"));
  d.jumps = IntOf(r.Find("jumps"));
  d.deaths = IntOf(r.Find("deaths"));
  d.time = FloatOf(r.Find("time"));
  return d;
}
}  // namespace

// ---- one character's record ------------------------------------------------------------------

void StatsManager::StatsPerCharacter::AddAttack(const std::string& attack, float dmg) {
  // The first use inserts a count of 1 with its damage, and later ones add to it: hits of 10 and
  // 15 leave {2, 25}.
  auto [it, added] = data.attackCount.try_emplace(attack, 1, dmg);
  if (!added) {
    it->second.first += 1;
    it->second.second += dmg;
  }
}

void StatsManager::StatsPerCharacter::Save(Porting::SaveManager& store, const std::string& prefix, bool save) const {
  store.Set(prefix + DATA, ToValue(data), save);
}

void StatsManager::StatsPerCharacter::Load(const Porting::SaveManager& store, const std::string& prefix) {
  const Value* v = store.data.Find(prefix + DATA);
  // Load replaces the whole record and does not merge, so counts made before it are lost; without
  // a stored record it ends up empty.
  data = v ? FromValue(*v) : Data(true);
}

int StatsManager::StatsPerCharacter::CountAllKills() const {
  int all = 0;
  for (const auto& [name, count] : data.killCount) all += count;
  return all;
}

std::string StatsManager::StatsPerCharacter::ToString() const {
  std::string s = fmt::format("stats:\ntime {}\ndistance {}\njumps {}\ndeaths {}\ncritical{}\n", data.time, data.distance,
                              data.jumps, data.deaths, data.criticalCount);
  // The map is ordered by name, so the entries are copied to a vector to be sorted by count. The
  // stable sort leaves equal counts in name order.
  std::vector<std::pair<std::string, std::pair<int, float>>> attacks(data.attackCount.begin(), data.attackCount.end());
  std::stable_sort(attacks.begin(), attacks.end(), [](auto& a, auto& b) { return a.second.first > b.second.first; });
  s += "attacks, count-dmg-attack:";
  for (const auto& [name, entry] : attacks) s += fmt::format("\n{}-{}-{}", entry.first, entry.second, name);
  std::vector<std::pair<std::string, int>> kills(data.killCount.begin(), data.killCount.end());
  std::stable_sort(kills.begin(), kills.end(), [](auto& a, auto& b) { return a.second > b.second; });
  s += fmt::format("\nkills ({}):", CountAllKills());
  for (const auto& [name, count] : kills) s += fmt::format("\n{}x{}", count, name);
  return s;
}

// ---- the manager ---------------------------------------------------------------------------

void StatsManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("autoSavePeriod", autoSavePeriod);
}

void StatsManager::Awake() {
  Singleton::Awake();
  // A copy that the base Awake has marked for destruction must not offer itself as the statistics
  // service.
  if (IsDestroyRequested()) return;
  // A provider already in place (a test's, a second copy's) keeps its slot.
  if (!world()->services().Get<Core::Character::IStatisticsService>())
    world()->services().Provide<Core::Character::IStatisticsService>(this);
}

void StatsManager::Start() {
  // Loading has to come before the copying routine starts. Otherwise its first pass could put
  // fresh, nearly empty records over the stored ones, and Load would then read those back.
  Load();
  if (Core::StageChangeRegistry::HasInstance()) {
    Core::StageChangeRegistry::Instance()->RegisterBeforeStageChange(
        Engine::Callback<>(this, &StatsManager::ForceSave, "ForceSave"), 1000);
    hooked_ = true;
  }
  StartRoutine(AutoSave());
}

void StatsManager::OnDestroy() {
  // Only a manager that registered in Start removes its callback, and the registry may already be
  // gone by now. The callback and the number 1000 repeat those of the registration.
  if (hooked_ && Core::StageChangeRegistry::HasInstance())
    Core::StageChangeRegistry::Instance()->RemoveFromBeforeStageChange(
        Engine::Callback<>(this, &StatsManager::ForceSave, "ForceSave"), 1000, false);
  world()->services().Withdraw<Core::Character::IStatisticsService>(this);
  Singleton::OnDestroy();
}

void StatsManager::OnApplicationQuit() {
  Singleton::OnApplicationQuit();
  // The records are copied into the store before the flush, so the flush covers the latest counts.
  Save(true);
  if (Porting::SaveManager* store = Porting::GameServices::SaveManager) store->Flush();
}

Engine::Routine StatsManager::AutoSave() {
  for (;;) {
    // The copy comes before the wait, so the first one is not delayed by a period. Without a game
    // manager the pass is skipped, but the routine keeps running and checks again after the next
    // wait.
    if (Engine::ServiceRegistry::Find<Core::IGameManager>(this)) Save(false);
    co_await Engine::WaitForSeconds(autoSavePeriod);
  }
}

std::string StatsManager::Key(Difficulty d) { return std::string(PREFIX) + DIFFICULTY + DifficultyName(d); }

StatsManager::StatsPerCharacter& StatsManager::Stats(CharacterName character) {
  const Difficulty d = Core::Character::IDifficultyService::SelectedOrNormal(this).difficulty;
  // Both lookups create what is missing, so even asking for a character's record adds an empty one
  // that the next Save stores.
  return statsPerDifficulty[d][character];
}

StatsManager::StatsPerCharacter& StatsManager::Stats(const Playstyle* character) {
  return Stats(character ? character->CharacterName : CharacterName::None);
}

void StatsManager::AddAttack(const Playstyle* character, const Core::Character::IAttack& attack, float dmg) {
  if (!character) return;
  // Attacks are counted by configuration name, so configurations with the same name share one
  // entry. An attack that is no configuration is counted under the empty name.
  auto* config = dynamic_cast<const Core::Character::IAttackConfiguration*>(&attack);
  Stats(character).AddAttack(config ? config->ConfigName() : std::string(), dmg);
}
void StatsManager::AddCritical(const Playstyle* character) {
  if (character) Stats(character).AddCritical();
}
void StatsManager::AddKill(const Playstyle* character, const Playstyle* killed) {
  // A kill with an unknown victim is kept under the empty name, so it still adds to CountAllKills.
  if (character) Stats(character).AddKill(killed ? killed->name() : std::string());
}
void StatsManager::AddDistance(const Playstyle* character, float distance) {
  if (character) Stats(character).AddDistance(distance);
}
void StatsManager::AddJump(const Playstyle* character) {
  if (character) Stats(character).AddJump();
}
void StatsManager::AddDeath(const Playstyle* character) {
  if (character) Stats(character).AddDeath();
}
void StatsManager::AddTime(const Playstyle* character, float time) {
  if (character) Stats(character).AddTime(time);
}

void StatsManager::Save(bool save) {
  Porting::SaveManager* store = Porting::GameServices::SaveManager;
  if (!store) return;
  // The list of characters is stored under the difficulty's key because Load depends on it to know
  // which records to look for. For Hard the list is at INFOSTATS_DIFICULTY_Hard, and a record's
  // key adds CHARACTER_, the character's name and DATA. The inner calls pass false so that the
  // store is asked to write once, after everything has been copied.
  for (const auto& [d, characters] : statsPerDifficulty) {
    Value names = Value::Array(ElementType::Class(kNameClass));
    for (const auto& [c, record] : characters) names.Items().push_back(Value::Enum(kNameClass, static_cast<int32_t>(c)));
    store->Set(Key(d), names, false);
    for (const auto& [c, record] : characters) record.Save(*store, Key(d) + CHARACTERS + NameOf(c), false);
  }
  if (save) store->Save();
}

void StatsManager::Load() {
  Porting::SaveManager* store = Porting::GameServices::SaveManager;
  if (!store) return;
  // Only difficulties in DifficultyEnums are read back, so a new difficulty must be added there
  // too. A difficulty without a usable list is skipped, and so is a list item that is neither an
  // enum nor an int.
  for (Difficulty d : DifficultyEnums) {
    const Value* names = store->data.Find(Key(d));
    if (!names || (names->kind() != Engine::Nrbf::Kind::Array && names->kind() != Engine::Nrbf::Kind::List)) continue;
    for (const Value& n : names->Items()) {
      if (n.kind() != Engine::Nrbf::Kind::Enum && n.kind() != Engine::Nrbf::Kind::Int32) continue;
      const auto c = static_cast<CharacterName>(n.kind() == Engine::Nrbf::Kind::Enum ? n.EnumValue() : n.AsInt32());
      // The record is made first and then filled, so a listed character whose data is missing
      // still gets an empty record.
      statsPerDifficulty[d][c].Load(*store, Key(d) + CHARACTERS + NameOf(c));
    }
  }
}

void StatsManager::Log() const {
  std::string s = "Log of saved all stats:\n";
  for (const auto& [d, characters] : statsPerDifficulty) {
    s += fmt::format("Difficulty: {}:\n", DifficultyName(d));
    for (const auto& [c, record] : characters)
      s += fmt::format("Character {}:\n{}\n==================\n", NameOf(c), record.ToString());
  }
  Engine::Log::Info("{}", s);
}
